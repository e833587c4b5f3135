/* One library of a chain that lies in one folder: each needs the next one (CHAIN_NEXT) and finds
   it beside itself, as a plug-in finds the libraries it ships with. */
#ifdef CHAIN_NEXT
int CHAIN_NEXT(void);
int CHAIN_SELF(void) {
    return CHAIN_NEXT() + 1;
}
#else
int CHAIN_SELF(void) {
    return 1;
}
#endif
