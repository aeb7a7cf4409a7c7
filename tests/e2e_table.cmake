# SPDX-License-Identifier: MIT
# The end-to-end table against another build of the program (arm64, Windows): the very rows of
# the native tests, run by their own binary (e2e_test, in HELLO_GLUT_TESTS), pointed at this
# build's program. A row that needs what the build lacks (tests/rows, tests/lacks) is left out,
# and stays in the run as a disabled test of its name.
#   hello_glut_e2e_table(LABEL build PROGRAM path [LAUNCHER command] [FRAME_SHIM path]
#                        [ENVIRONMENT NAME=value...] [FIXTURES fixture...])
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/rows.cmake)
set(HELLO_GLUT_TESTS ${PROJECT_SOURCE_DIR}/build/tests CACHE PATH
    "The tests folder of a native build with its tests, whose e2e_test drives this build's program")

function(hello_glut_e2e_table)
    cmake_parse_arguments(PARSE_ARGV 0 table "" "LABEL;PROGRAM;LAUNCHER;FRAME_SHIM"
                          "ENVIRONMENT;FIXTURES")
    set(runner e2e_table_${table_LABEL})
    add_executable(${runner} IMPORTED)
    set_target_properties(${runner} PROPERTIES IMPORTED_LOCATION ${HELLO_GLUT_TESTS}/e2e_test)

    set(environment HELLO_GLUT_PROGRAM=${table_PROGRAM} ${table_ENVIRONMENT})
    if(table_LAUNCHER)
        list(APPEND environment HELLO_GLUT_LAUNCHER=${table_LAUNCHER})
    endif()
    if(table_FRAME_SHIM)
        list(APPEND environment HELLO_GLUT_FRAME_SHIM=${table_FRAME_SHIM})
    endif()
    hello_glut_rows_left_out(${table_LABEL} left_out)
    list(JOIN left_out ":" excluded)
    foreach(row IN LISTS left_out)
        add_test(NAME ${table_LABEL}.${row} COMMAND ${runner} --gtest_filter=${row})
        set_tests_properties(${table_LABEL}.${row} PROPERTIES LABELS ${table_LABEL} DISABLED TRUE)
    endforeach()

    # Found when the tests run, from the binary as it is then: serial, as the native rows are.
    gtest_discover_tests(${runner} TEST_PREFIX ${table_LABEL}. TEST_FILTER "*-${excluded}"
                         DISCOVERY_MODE PRE_TEST TEST_LIST ${runner}_rows
                         PROPERTIES LABELS ${table_LABEL} TIMEOUT 90 RUN_SERIAL TRUE)
    # Lists as properties of the rows, set once they are found.
    set(more "ENVIRONMENT [==[${environment}]==]")
    if(table_FIXTURES)
        string(APPEND more " FIXTURES_REQUIRED [==[${table_FIXTURES}]==]")
    endif()
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${runner}_properties.cmake)
    file(GENERATE OUTPUT ${properties} CONTENT
         "if(${runner}_rows)\n  set_tests_properties(\${${runner}_rows} PROPERTIES ${more})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()
