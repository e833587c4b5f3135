# Start-up: exec to main window painted, Pantegra beside a bare Qt Widgets window.
if(TARGET pantegra)
    add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/startup/bare_window.cpp)
    target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets)
    add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup/startup_bench.cpp)
    target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
    target_compile_definitions(bench_startup PRIVATE
        PANTEGRA_BENCH_PROGRAM="$<TARGET_FILE:pantegra>"
        PANTEGRA_BENCH_BARE_WINDOW="$<TARGET_FILE:bench_bare_window>"
        PANTEGRA_BENCH_HIVE="${CMAKE_BINARY_DIR}/etc/pantegra/HKLM.reg")
    add_dependencies(bench_startup pantegra_programs bench_bare_window)
endif()
