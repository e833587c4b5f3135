// The source of pantegra_test_pch, which only builds the precompiled header the test programs
// of the asan build share (cmake/Pantegra.cmake); it compiles nothing of its own.
