# Reading 10 holding registers from the libmodbus reader simulator on a pseudo-terminal: the
# key-system ModBus master against libmodbus's own master, in the same run.
if(TARGET devsim_keysystem_modbus)
    add_executable(bench_keysystem_modbus ${CMAKE_CURRENT_LIST_DIR}/keysystem_modbus.cpp)
    target_link_libraries(bench_keysystem_modbus
        PRIVATE devsim_keysystem_modbus keysystem_protocol PkgConfig::LIBMODBUS
                benchmark::benchmark)
endif()
