# Checks that no product code of the plug-ins (plugins/*/ but their tests) nor the plug-in
# support's window library (pluginsupport/ui) calls processEvents: a window's thread never spins
# a nested event loop while it waits, it goes on from what the worker posts back when the wait
# ends. A line that is only a comment does not count.
# Run as: cmake -DSOURCE_DIR=<repository> -P event_spin_check.cmake
# Fails naming every file and line that breaks the rule.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/line_rule.cmake)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "event_spin_check: SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/plugins/*.cpp ${SOURCE_DIR}/plugins/*.h
    ${SOURCE_DIR}/pluginsupport/ui/*.cpp ${SOURCE_DIR}/pluginsupport/ui/*.h)
# The tests may pump the event loop while they wait for what they check.
list(FILTER files EXCLUDE REGEX "^plugins/([^/]+/)?tests/")
list(SORT files)
check_rule(event_spin_check
    "A plug-in's window never spins a nested event loop (processEvents)"
    "processEvents[ \t]*\\(" "" ${files})
