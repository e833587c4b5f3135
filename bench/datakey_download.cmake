# Downloading a 64 KiB audit memory from the data-key simulator on a pseudo-terminal, through
# the plug-in's frame layer and the real serial layer.
if(TARGET devsim_datakey AND TARGET datakey_protocol)
    add_executable(bench_datakey_download ${CMAKE_CURRENT_LIST_DIR}/datakey_download.cpp)
    target_link_libraries(bench_datakey_download
        PRIVATE devsim_datakey datakey_protocol benchmark::benchmark)
endif()
