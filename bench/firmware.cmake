# A 64 KiB firmware image through the framed bootloader protocol against its simulator.
add_executable(firmware_bench ${CMAKE_CURRENT_LIST_DIR}/firmware_bench.cpp)
target_link_libraries(firmware_bench PRIVATE pluginsupport devsim_bootloader benchmark::benchmark)
target_include_directories(firmware_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/keysystem)
