# Build helpers shared by every module.

# pantegra_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [SERIAL]
#                   [LABELS <label...>])
# One GoogleTest program; each test case becomes its own CTest test so `ctest -j` spreads them.
# SERIAL marks cases that must not run beside others (for example timing-sensitive ones).
# Each case takes one slot of the CTest resource `cpus` (scripts/test.sh gives it one slot per
# core and lets a few more tests run than there are cores), except the cases that the filter
# PANTEGRA_WAITING_<name> (cmake/WaitingTests.cmake) matches: those spend nearly all their time
# waiting out a device's real time limits, so they run beside the others instead of holding a
# core idle.
# LABELS become CTest labels. The label `tsan` marks a program whose threads are checked under
# ThreadSanitizer (the tsan presets build and run only those): give it to Qt-free programs
# that start threads.
function(pantegra_add_test)
    if(NOT PANTEGRA_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    set(T_WAITING "${PANTEGRA_WAITING_${T_NAME}}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pantegra_testsupport GTest::gtest_main GTest::gmock Threads::Threads)
    if(PANTEGRA_SANITIZE)
        # A test program's own code is compiled unoptimised: it is most of what the sanitizer
        # build compiles, and optimising it costs about a third of each test's compile time. The
        # code under test keeps the preset's optimisation, where optimisation-dependent faults show.
        target_compile_options(${T_NAME} PRIVATE -O0)
    endif()
    if(TARGET pantegra_test_pch)
        # A program whose files include Qt's headers themselves starts from the header with Qt;
        # the others from the one without, whose names Qt's keywords (`signals`) cannot take.
        set(donor pantegra_test_pch_noqt)
        foreach(source ${T_SOURCES})
            get_filename_component(source ${source} ABSOLUTE)
            if(source MATCHES "\\.cpp$" AND EXISTS ${source})
                file(STRINGS ${source} qt REGEX "^#include <Q")
                if(qt)
                    set(donor pantegra_test_pch)
                endif()
            endif()
        endforeach()
        # -fPIC as the shared header was built with: clang refuses a header built for other code.
        target_compile_options(${T_NAME} PRIVATE -fPIC)
        target_precompile_headers(${T_NAME} REUSE_FROM ${donor})
    endif()
    # A test program's files each keep their fixtures and helpers under short local names, and
    # most programs have one or two files: they are compiled one by one, not batched.
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        UNITY_BUILD OFF)
    set(env "QT_QPA_PLATFORM=offscreen;PANTEGRA_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots;PANTEGRA_BIN_DIR=${PANTEGRA_OUT_DIR};PANTEGRA_SOURCE_DIR=${CMAKE_SOURCE_DIR};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testhome/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testhome/data;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp;ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1;TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp second_deadlock_stack=1")
    # ENVIRONMENT takes one list value, but gtest_discover_tests passes the property list through
    # the post-link command line and expands it several times before it writes the tests; with
    # fewer escapes each variable becomes a separate argument and only the first one reaches the
    # test (the test listed_tests_keep_their_environment catches that), with more the
    # backslashes reach the variables' values.
    string(REPLACE ";" "\\\\\\\\\\\\\\\\\\;" env "${env}")
    set(props ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    if(T_LABELS)
        # One list value through the same expansions as ENVIRONMENT above.
        string(REPLACE ";" "\\\\\\\\\\\\\\\\\\;" labels "${T_LABELS}")
        list(APPEND props LABELS "${labels}")
        if("tsan" IN_LIST T_LABELS)
            set_property(GLOBAL APPEND PROPERTY PANTEGRA_TSAN_TESTS ${T_NAME})
        endif()
    endif()
    # The cases are listed right after the program is linked, beside the rest of the build,
    # not one program after another when ctest starts.
    set(discover TEST_PREFIX "${T_NAME}." DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60)
    if(T_WAITING)
        gtest_discover_tests(${T_NAME} ${discover} TEST_FILTER "-${T_WAITING}"
            PROPERTIES ${props} RESOURCE_GROUPS cpus:1)
        gtest_discover_tests(${T_NAME} ${discover} TEST_FILTER "${T_WAITING}" PROPERTIES ${props})
    else()
        gtest_discover_tests(${T_NAME} ${discover} PROPERTIES ${props} RESOURCE_GROUPS cpus:1)
    endif()
endfunction()

# pantegra_add_test_pch()
# In the asan build (clang), a precompiled header of GoogleTest, GoogleMock, Qt Widgets and
# Qt Test that the test programs' files start from (one without Qt for the programs whose files
# include no Qt header): parsing those headers is about a third of compiling a window test, and
# the test programs' own files are most of the build. Clang takes
# the header only where the code is built as it was (optimisation, position-independent code,
# sanitizers, no macro defined otherwise), so the header is built with a test program's options
# and without Qt Test's per-folder macros. Since the header brings those headers to every test
# file, a test file changed since main is compiled without it as well
# (batched_sources_compile_alone), so one that lacks an include still fails there.
function(pantegra_add_test_pch)
    if(NOT (PANTEGRA_BUILD_TESTS AND PANTEGRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
        return()
    endif()
    foreach(donor pantegra_test_pch pantegra_test_pch_noqt)
        add_library(${donor} OBJECT ${CMAKE_SOURCE_DIR}/cmake/test_pch.cpp
            ${CMAKE_SOURCE_DIR}/cmake/test_pch.c)
        target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
        target_compile_options(${donor} PRIVATE -O0 -fPIC)
        set(headers gtest/gtest.h gmock/gmock.h)
        if(donor STREQUAL "pantegra_test_pch")
            target_link_libraries(${donor} PRIVATE Qt6::Widgets)
            target_include_directories(${donor} PRIVATE
                $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
            list(APPEND headers QtWidgets QtTest)
        endif()
        foreach(header ${headers})
            target_precompile_headers(${donor} PRIVATE
                "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
        endforeach()
        # The C sources some test programs have (version blocks) need a header of their own
        # to share; a trivial one.
        target_precompile_headers(${donor} PRIVATE "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
        set_target_properties(${donor} PROPERTIES UNITY_BUILD OFF)
    endforeach()
endfunction()

# pantegra_version_block(<target> PRODUCT_VERSION "1,0,0,0" FILE_VERSION "12,12,2026,1"
#     DESCRIPTION <text> [ORIGINAL_NAME <file>] [PRODUCT_NAME <text>] [TRANSLATIONS 040904e4 ...])
# Embeds the module's version block in the ELF section ".pantegra_version" (see
# platform/include/platform/version_block.h for the layout). FILE_VERSION is the release
# date and build: day, month, year, build. A string that is not given (or empty) is left
# out of the block, as a resource without it would be.
function(pantegra_version_block target)
    cmake_parse_arguments(V "" "PRODUCT_VERSION;FILE_VERSION;DESCRIPTION;ORIGINAL_NAME;PRODUCT_NAME;COPYRIGHT" "TRANSLATIONS" ${ARGN})
    if(NOT V_TRANSLATIONS)
        set(V_TRANSLATIONS 040904e4)
    endif()
    if(NOT V_PRODUCT_NAME)
        set(V_PRODUCT_NAME "PanTegra")
    endif()
    if(NOT V_COPYRIGHT)
        set(V_COPYRIGHT "Copyright (C) 2026 Velmora Group. All rights reserved.")
    endif()
    if(NOT V_ORIGINAL_NAME)
        set(V_ORIGINAL_NAME "${target}")
    endif()
    foreach(tr ${V_TRANSLATIONS})
        if(NOT tr MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
            message(FATAL_ERROR "pantegra_version_block(${target}): translation '${tr}' is not 8 hex digits")
        endif()
    endforeach()
    # Name/value pairs of every translation's strings; the text is built line by line so a
    # value may hold any character but the tab and line break that delimit it.
    set(fields CompanyName FileDescription FileVersion InternalName LegalCopyright
        OriginalFilename ProductName ProductVersion)
    set(CompanyName "Velmora Group")
    set(FileDescription "${V_DESCRIPTION}")
    set(FileVersion "${V_FILE_VERSION}")
    set(InternalName "${target}")
    set(LegalCopyright "${V_COPYRIGHT}")
    set(OriginalFilename "${V_ORIGINAL_NAME}")
    set(ProductName "${V_PRODUCT_NAME}")
    set(ProductVersion "${V_PRODUCT_VERSION}")
    string(REPLACE ";" " " translation_text "${V_TRANSLATIONS}")
    set(text "PTVERSION1\n\\VarFileInfo\\Translation\t${translation_text}\n")
    foreach(tr ${V_TRANSLATIONS})
        foreach(f ${fields})
            if("${${f}}" STREQUAL "")
                continue()
            endif()
            if("${${f}}" MATCHES "[\t\r\n]")
                message(FATAL_ERROR "pantegra_version_block(${target}): ${f} holds a tab or line break")
            endif()
            string(APPEND text "\\StringFileInfo\\${tr}\\${f}\t${${f}}\n")
        endforeach()
    endforeach()
    # Emit the text as a byte array so no character needs escaping.
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
    # The array is named after the target as a C identifier ("PanTegra-Tolvane" has a dash).
    string(MAKE_C_IDENTIFIER "${target}" cid)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.c)
    file(WRITE ${out}.tmp
        "/* Generated by pantegra_version_block(); do not edit. */\n"
        "__attribute__((section(\".pantegra_version\"), used))\n"
        "static const unsigned char pantegra_version_block_${cid}[] = {${bytes} 0x00};\n")
    file(COPY_FILE ${out}.tmp ${out} ONLY_IF_DIFFERENT)
    target_sources(${target} PRIVATE ${out})
endfunction()

# pantegra_register_plugin(<target> SUBKEY <registration subkey> NAME <device name> CONNECTION <0..3>)
# Gives a plug-in its file name (no "lib" prefix), RUNPATH $ORIGIN, and a registration in the
# HKLM hive that the build tree writes, as the installer would.
function(pantegra_register_plugin target)
    cmake_parse_arguments(P "" "SUBKEY;NAME;CONNECTION" "" ${ARGN})
    set_target_properties(${target} PROPERTIES PREFIX "" BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
    target_link_options(${target} PRIVATE "LINKER:--enable-new-dtags")
    set_property(GLOBAL APPEND PROPERTY PANTEGRA_PLUGINS "${target}|${P_SUBKEY}|${P_NAME}|${P_CONNECTION}")
endfunction()

# pantegra_add_italian_satellite(<plug-in target> SOURCE <file> DESCRIPTION <text>)
# The plug-in's Italian texts, <plug-in>ITA.so beside it, built whenever the plug-in is. The source
# sees the plug-in's folder for its text ids (and Qt's headers, which those declare against) but
# links no Qt: a satellite is only tables.
function(pantegra_add_italian_satellite plugin)
    cmake_parse_arguments(S "" "SOURCE;DESCRIPTION" "" ${ARGN})
    set(sat ${plugin}ITA)
    add_library(${sat} SHARED ${S_SOURCE})
    target_include_directories(${sat} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR}/pluginsupport/include
        $<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
    set_target_properties(${sat} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
    pantegra_version_block(${sat} PRODUCT_VERSION "1,0,0,0" FILE_VERSION "12,12,2026,1"
        DESCRIPTION "${S_DESCRIPTION}" ORIGINAL_NAME "${sat}.so" TRANSLATIONS 041004e4)
    add_dependencies(${plugin} ${sat})
endfunction()

# pantegra_write_hklm_hive([OUTPUT <file>] [PLUGINS <target|subkey|name|connection>...])
# Writes <build>/etc/pantegra/HKLM.reg registering every plug-in this tree builds. OUTPUT and
# PLUGINS (entries in the form pantegra_register_plugin() records) let a test write a hive of
# the same form for targets of its own.
function(pantegra_write_hklm_hive)
    cmake_parse_arguments(H "" "OUTPUT" "PLUGINS" ${ARGN})
    if(NOT H_OUTPUT)
        set(H_OUTPUT ${CMAKE_BINARY_DIR}/etc/pantegra/HKLM.reg)
    endif()
    if(DEFINED H_PLUGINS)
        set(plugins ${H_PLUGINS})
    else()
        get_property(plugins GLOBAL PROPERTY PANTEGRA_PLUGINS)
    endif()
    set(text "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora Group\\PanTegra\\Registered]\r\n\r\n")
    foreach(p ${plugins})
        string(REPLACE "|" ";" f "${p}")
        list(GET f 0 tgt)
        list(GET f 1 subkey)
        list(GET f 2 name)
        list(GET f 3 conn)
        # A quoted value escapes its backslashes and quotes.
        string(REPLACE "\\" "\\\\" name "${name}")
        string(REPLACE "\"" "\\\"" name "${name}")
        math(EXPR connhex "${conn}" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${connhex}" 2 -1 connhex)
        string(LENGTH "${connhex}" len)
        math(EXPR pad "8 - ${len}")
        string(REPEAT "0" ${pad} zeros)
        string(APPEND text
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora Group\\PanTegra\\Registered\\${subkey}]\r\n"
            "\"Name\"=\"${name}\"\r\n"
            "\"Pathname\"=\"$<TARGET_FILE:${tgt}>\"\r\n"
            "\"Connection\"=dword:${zeros}${connhex}\r\n\r\n")
    endforeach()
    file(GENERATE OUTPUT ${H_OUTPUT} CONTENT "${text}")
endfunction()

# pantegra_add_fuzz(NAME <name> SOURCES <files...> [LIBS <targets...>] [INCLUDES <dirs...>])
# A libFuzzer target <name>_fuzz (built only with PANTEGRA_FUZZ, by clang). Its seed corpus is
# fuzz/corpus/<name>/; scripts/fuzz.sh runs every target a few seconds on it.
# In the sanitizer build (the asan preset) the same sources become <name>_seeds, a test that
# runs the target once on every seed, so CI checks every parser on its corpus without the
# clang build.
function(pantegra_add_fuzz)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
        message(FATAL_ERROR "pantegra_add_fuzz(${F_NAME}): no seed corpus fuzz/corpus/${F_NAME}")
    endif()
    if(NOT PANTEGRA_FUZZ)
        if(PANTEGRA_SANITIZE AND PANTEGRA_BUILD_TESTS)
            add_executable(${F_NAME}_seeds ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/seed_replay_main.cpp)
            target_link_libraries(${F_NAME}_seeds PRIVATE ${F_LIBS} Threads::Threads)
            target_include_directories(${F_NAME}_seeds PRIVATE ${F_INCLUDES})
            set_target_properties(${F_NAME}_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
            add_test(NAME fuzz_seeds.${F_NAME}
                COMMAND ${F_NAME}_seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
            set_tests_properties(fuzz_seeds.${F_NAME} PROPERTIES LABELS fuzz_seeds TIMEOUT 120
                RESOURCE_GROUPS cpus:1
                ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
        endif()
        return()
    endif()
    add_executable(${F_NAME}_fuzz ${F_SOURCES})
    target_link_libraries(${F_NAME}_fuzz PRIVATE ${F_LIBS} Threads::Threads)
    target_include_directories(${F_NAME}_fuzz PRIVATE ${F_INCLUDES})
    target_link_options(${F_NAME}_fuzz PRIVATE -fsanitize=fuzzer)
    set_target_properties(${F_NAME}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY PANTEGRA_FUZZ_TARGETS ${F_NAME}_fuzz)
endfunction()

# pantegra_keep_using_directives_apart(<dir>)
# In a unity batch a file-scope `using namespace` reaches every source after it and can change
# what their names mean; the sources of <dir> and its subdirectories that have one (other than
# the standard literal namespaces) are compiled on their own. scripts/unity_names.py checks
# the batches for the other kind of leak, two files' internal names.
function(pantegra_keep_using_directives_apart dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source ${sources})
            if(NOT source MATCHES "\\.(cpp|cc|c)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
            if(NOT EXISTS ${path})
                continue()
            endif()
            file(STRINGS ${path} directives REGEX "^using namespace ")
            list(FILTER directives EXCLUDE REGEX "^using namespace std::[a-z_]*literals;")
            if(directives)
                set_property(SOURCE ${path} DIRECTORY ${source_dir}
                    PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        pantegra_keep_using_directives_apart(${subdir})
    endforeach()
endfunction()
