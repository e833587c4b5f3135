# A transponder-key write and erase on the ModBus reader simulator, bound to the key in the field
# (looks at the field and the read-back) beside the plain bank writes, in the same run.
if(TARGET devsim_keysystem_modbus)
    add_executable(bench_keysystem_key_write ${CMAKE_CURRENT_LIST_DIR}/keysystem_key_write.cpp)
    target_link_libraries(bench_keysystem_key_write
        PRIVATE devsim_keysystem_modbus keysystem_protocol benchmark::benchmark)
endif()
