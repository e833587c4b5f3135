/* A shared library the platform tests load by path and read version blocks from. */
int platform_testlib_answer(void) { return 42; }
