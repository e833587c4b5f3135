# A whole read of a ModBus key-system reader's pages (what a window does after it opens)
# against the reader simulator paced at the line's speed, set against the time the bytes and the
# frame gaps take on that line.
if(TARGET devsim_keysystem_modbus)
    add_executable(bench_keysystem_modbus_pages ${CMAKE_CURRENT_LIST_DIR}/keysystem_modbus_pages.cpp)
    target_link_libraries(bench_keysystem_modbus_pages
        PRIVATE devsim_keysystem_modbus keysystem_model benchmark::benchmark)
endif()
