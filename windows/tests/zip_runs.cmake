# SPDX-License-Identifier: MIT
# cmake -DZIP=zip -DE2E_TEST=e2e_test -P zip_runs.cmake: the zip holds the program, its note and
# the licences only, and the program unpacked from it opens its window and quits on q.
set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/zip-unpacked)
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${unpacked}
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB members RELATIVE ${unpacked} ${unpacked}/*)
list(SORT members)
message("the zip holds ${members}")
if(NOT members STREQUAL "COPYING;LICENSE;README.txt;hello-glut.exe")
    message(FATAL_ERROR "the zip should hold the program, its note and the licences only")
endif()
set(ENV{HELLO_GLUT_PROGRAM} ${unpacked}/hello-glut.exe)
execute_process(COMMAND ${E2E_TEST} --gtest_filter=HelloGlut.QuitsWithStatusZeroOnQAndHasWrittenNothing
                RESULT_VARIABLE failed)
file(REMOVE_RECURSE ${unpacked})
if(failed)
    message(FATAL_ERROR "the program unpacked from the zip did not pass")
endif()
