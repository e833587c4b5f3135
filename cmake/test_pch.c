/* The C side of pantegra_test_pch (cmake/Pantegra.cmake): the C sources of some test
   programs take a trivial precompiled header from it. */
