# Serilon: simple polls per second against the ccTalk simulator on a pseudo-terminal.
add_executable(cctalk_bench ${CMAKE_CURRENT_LIST_DIR}/cctalk_bench.cpp)
target_link_libraries(cctalk_bench PRIVATE Serilon devsim_cctalk benchmark::benchmark)
