# The first opening of each device window: the user-interface thread's longest pause, the
# longest it was blocked opening and closing the window, and the time to the window's first
# paint, offscreen, against the simulators (the change-giver on a configuration file). Each program opens its window through the plug-in's window-test
# fixture.
function(pantegra_window_open_bench name source)
    cmake_parse_arguments(B "" "" "LIBS;INCLUDES" ${ARGN})
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/window_open/${source})
    target_link_libraries(${name} PRIVATE ${B_LIBS} uikit_testsupport pantegra_testsupport
        GTest::gtest benchmark::benchmark Qt6::Test Threads::Threads)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window_open ${B_INCLUDES})
endfunction()

if(PANTEGRA_BUILD_TESTS AND TARGET validator_ui)
    set(plugins ${CMAKE_SOURCE_DIR}/plugins)
    set(ks_tests ${plugins}/keysystem/tests)
    pantegra_window_open_bench(bench_window_open_validator validator_open.cpp
        LIBS validator_entry pluginsupport_no_start pluginsupport_exports validator_ui
             devsim_harness devsim_validator
        INCLUDES ${plugins}/validator/tests)
    pantegra_window_open_bench(bench_window_open_keysystem keysystem_open.cpp
        LIBS keysystem_ui devsim_harness devsim_keysystem_modbus devsim_keysystem_legacy
             devsim_keysystem_keys
        INCLUDES ${ks_tests}/window ${ks_tests}/model)
    pantegra_window_open_bench(bench_window_open_changegiver changegiver_open.cpp
        LIBS changegiver_ui devsim_harness
        INCLUDES ${plugins}/changegiver/tests ${plugins}/changegiver/tests/window
                 ${ks_tests}/window)
    pantegra_window_open_bench(bench_window_open_datakey datakey_open.cpp
        LIBS datakey_entry pluginsupport_no_start pluginsupport_exports datakey_ui
             devsim_datakey devsim_harness
        INCLUDES ${plugins}/datakey/tests ${ks_tests}/window ${ks_tests}/entry)
    target_compile_definitions(bench_window_open_datakey PRIVATE
        DATAKEY_SOURCE_DIR="${plugins}/datakey")
    pantegra_window_open_bench(bench_window_open_mdbinterface mdbinterface_open.cpp
        LIBS mdbinterface_ui devsim_mdbinterface
        INCLUDES ${plugins}/mdbinterface/tests ${ks_tests}/window)
endif()
