# SPDX-License-Identifier: MIT
# The native tests against another build of the program (arm64, Windows): the very tests of the
# native build, run by their own binaries (in HELLO_GLUT_TESTS), pointed at this build's programs.
# Each row of the end-to-end table that needs what the build lacks (tests/lacks)
# skips itself, saying why: HELLO_GLUT_BUILD names the build.
#   hello_glut_native_tests(BINARY name PREFIX prefix LABEL label [ENVIRONMENT NAME=value...]
#                           [FIXTURES fixture...])   the tests of one native test binary
#   hello_glut_e2e_table(LABEL build PROGRAM path [LAUNCHER command] [FRAME_SHIM path]
#                        [ENVIRONMENT NAME=value...] [FIXTURES fixture...])   the table
include(GoogleTest)
set(HELLO_GLUT_TESTS ${PROJECT_SOURCE_DIR}/build/tests CACHE PATH
    "The tests folder of a native build with its tests, whose binaries drive this build's program")

function(hello_glut_native_tests)
    cmake_parse_arguments(PARSE_ARGV 0 tests "" "BINARY;PREFIX;LABEL" "ENVIRONMENT;FIXTURES")
    string(MAKE_C_IDENTIFIER "${tests_PREFIX}${tests_BINARY}" runner)
    add_executable(${runner} IMPORTED)
    set_target_properties(${runner} PROPERTIES IMPORTED_LOCATION ${HELLO_GLUT_TESTS}/${tests_BINARY})
    # Found when the tests run, from the binary as it is then: serial, as the native rows are.
    gtest_discover_tests(${runner} TEST_PREFIX ${tests_PREFIX} DISCOVERY_MODE PRE_TEST
                         TEST_LIST ${runner}_tests
                         PROPERTIES LABELS ${tests_LABEL} TIMEOUT 90 RUN_SERIAL TRUE)
    # A binary that the native build did not make fails the run, not vanishes from it.
    add_test(NAME ${tests_PREFIX}${tests_BINARY}_is_built COMMAND ${runner} --gtest_list_tests)
    set_tests_properties(${tests_PREFIX}${tests_BINARY}_is_built PROPERTIES LABELS ${tests_LABEL})
    # Lists as properties of the tests, set once they are found.
    set(more "ENVIRONMENT [==[${tests_ENVIRONMENT}]==]")
    if(tests_FIXTURES)
        string(APPEND more " FIXTURES_REQUIRED [==[${tests_FIXTURES}]==]")
    endif()
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${runner}_properties.cmake)
    file(GENERATE OUTPUT ${properties} CONTENT
         "if(${runner}_tests)\n  set_tests_properties(\${${runner}_tests} PROPERTIES ${more})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

function(hello_glut_e2e_table)
    cmake_parse_arguments(PARSE_ARGV 0 table "" "LABEL;PROGRAM;LAUNCHER;FRAME_SHIM"
                          "ENVIRONMENT;FIXTURES")
    set(environment HELLO_GLUT_BUILD=${table_LABEL} HELLO_GLUT_PROGRAM=${table_PROGRAM}
        ${table_ENVIRONMENT})
    if(table_LAUNCHER)
        list(APPEND environment HELLO_GLUT_LAUNCHER=${table_LAUNCHER})
    endif()
    if(table_FRAME_SHIM)
        list(APPEND environment HELLO_GLUT_FRAME_SHIM=${table_FRAME_SHIM})
    endif()
    hello_glut_native_tests(BINARY e2e_test PREFIX ${table_LABEL}. LABEL ${table_LABEL}
                            ENVIRONMENT ${environment} FIXTURES ${table_FIXTURES})
endfunction()
