/*
 * Hands the command line to RunPantegra and returns its result as the exit code.
 */
#include "host/pantegra_program.h"

int main(int argc, char** argv) {
    return pantegra::RunPantegra(argc, argv);
}
