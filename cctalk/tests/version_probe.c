// A module with a version block of its own, for the version query tests.
int serilon_version_probe(void) { return 0; }
