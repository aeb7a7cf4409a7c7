# SPDX-License-Identifier: MIT
# What the tests expect of the program, written once in expected.json for these tests and the
# browser's, as a C++ header: expected.h, from support/expected.h.in, through the target expected.
if(TARGET expected)
    return()
endif()
set(json_file ${CMAKE_CURRENT_LIST_DIR}/expected.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json_file})
file(READ ${json_file} json)
string(JSON title GET "${json}" title)
foreach(item window.width window.height window.x window.y view.width view.height speed
             arrow.width arrow.length)
    string(REPLACE "." ";" path ${item})
    string(REPLACE "." "_" name ${item})
    string(JSON ${name} GET "${json}" ${path})
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/support/expected.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/expected/expected.h @ONLY)
add_library(expected INTERFACE)
target_include_directories(expected INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/expected)
