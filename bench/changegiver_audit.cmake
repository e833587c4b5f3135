# The change-giver's audit report from generated audit files of growing length.
add_executable(changegiver_audit_bench ${CMAKE_CURRENT_LIST_DIR}/changegiver_audit_bench.cpp)
target_link_libraries(changegiver_audit_bench PRIVATE changegiver_files benchmark::benchmark)
target_include_directories(changegiver_audit_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/changegiver
                                                           ${CMAKE_SOURCE_DIR}/plugins/changegiver/tests)
target_compile_definitions(changegiver_audit_bench PRIVATE
    CG_AUDIT_TEMPLATE="${PANTEGRA_OUT_DIR}/Audit/AuditReportTemplate-KG.HTML")
