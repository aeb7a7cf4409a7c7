# SPDX-License-Identifier: MIT
# The end-to-end table against another build of the program (arm64, Windows): the very rows of
# the native tests, run by their own binary (e2e_test, in HELLO_GLUT_TESTS), pointed at this
# build's program. A row that cannot apply to the build is left out by name, with its reason
# where the build calls this, and so in the README.
#   hello_glut_e2e_table(LABEL label PROGRAM path [LAUNCHER command] [FRAME_SHIM path]
#                        [EXCLUDE row...] [ENVIRONMENT NAME=value...] [FIXTURES fixture...])
include(GoogleTest)
set(HELLO_GLUT_TESTS ${PROJECT_SOURCE_DIR}/build/tests CACHE PATH
    "The tests folder of a native build with its tests, whose e2e_test drives this build's program")

function(hello_glut_e2e_table)
    cmake_parse_arguments(PARSE_ARGV 0 table "" "LABEL;PROGRAM;LAUNCHER;FRAME_SHIM"
                          "EXCLUDE;ENVIRONMENT;FIXTURES")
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
    list(JOIN table_EXCLUDE ":" excluded)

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
