// Only talks about it: this model never calls processEvents(), so the check passes it by.
int Quiet() {
    return 0;
}
