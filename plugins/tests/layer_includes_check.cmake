# Checks that no plug-in's window (ui/) or exports (entry/) reach the wire themselves: none of
# their files includes a protocol header (a plug-in's protocol/ folder, the bootloader
# protocol), the ccTalk library's headers (serilon/) or a port handler (the serial handler, its
# reservation, the platform's serial port). Those belong in the plug-in's model layer.
# Run as: cmake -DSOURCE_DIR=<repository> -P layer_includes_check.cmake
# Fails naming every file and include that breaks the rule.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/line_rule.cmake)

# Files that may still break it while their plug-in is being reworked (none today). Each entry
# is a path below the repository; an entry that no longer includes anything of the kind fails
# the check too, so the list only ever shrinks.
set(known_exceptions)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "layer_includes_check: SOURCE_DIR is not set")
endif()

set(wire_include
    "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?(protocol/[^\">]*|serilon/[^\">]*|RS232Handler\\.h|PortReservation\\.h|BootloaderProtocol\\.h|serial_port\\.h)[\">]")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/plugins/*/ui/* ${SOURCE_DIR}/plugins/*/entry/*)
list(SORT files)
check_rule(layer_includes_check
    "Plug-in windows and exports must reach the device through their model layer"
    "${wire_include}" "${known_exceptions}" ${files})
