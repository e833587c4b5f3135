# Checks that no plug-in's window (ui/) or exports (entry/) reach the wire themselves: none of
# their files includes a protocol header (a plug-in's protocol/ folder, the bootloader
# protocol), the ccTalk library's headers (serilon/) or a port handler (the serial handler, its
# reservation, the platform's serial port). Those belong in the plug-in's model layer.
# Run as: cmake -DSOURCE_DIR=<repository> -P layer_includes_check.cmake
# Fails naming every file and include that breaks the rule.

cmake_minimum_required(VERSION 3.25)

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
if(NOT files)
    message(FATAL_ERROR "layer_includes_check: no ui/ or entry/ file found below ${SOURCE_DIR}/plugins")
endif()

set(failures "")
set(matched_exceptions "")
foreach(f ${files})
    file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include")
    set(found "")
    foreach(line ${lines})
        if(line MATCHES "${wire_include}")
            string(STRIP "${line}" line)
            list(APPEND found "${line}")
        endif()
    endforeach()
    if(NOT found)
        continue()
    endif()
    if(f IN_LIST known_exceptions)
        list(APPEND matched_exceptions ${f})
        continue()
    endif()
    foreach(line ${found})
        string(APPEND failures "  ${f}: ${line}\n")
    endforeach()
endforeach()

foreach(e ${known_exceptions})
    if(NOT e IN_LIST matched_exceptions)
        string(APPEND failures "  ${e}: listed as a known exception but includes nothing of the kind: take it off the list\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "Plug-in windows and exports must reach the device through their model layer:\n${failures}")
endif()
list(LENGTH files checked)
message(STATUS "layer_includes_check: ${checked} files of ui/ and entry/ checked")
