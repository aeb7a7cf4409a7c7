# SPDX-License-Identifier: MIT
# cmake -DARCHIVE=file -DPROGRAM=path -DE2E_TEST=e2e_test [-DMEMBERS=a;b] -P unpacked_runs.cmake:
# the program as a user gets it, unpacked from a Debian package or a zip, opens its window and
# quits on q, silently; and the archive holds exactly MEMBERS, where they are given.
cmake_path(GET ARCHIVE FILENAME name)
set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/unpacked-${name})
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
if(ARCHIVE MATCHES "\\.deb$")
    execute_process(COMMAND dpkg-deb -x ${ARCHIVE} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ARCHIVE} WORKING_DIRECTORY ${unpacked}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
if(DEFINED MEMBERS)
    file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${unpacked} ${unpacked}/*)
    list(SORT members)
    message("${name} holds ${members}")
    if(NOT members STREQUAL MEMBERS)
        message(FATAL_ERROR "it should hold ${MEMBERS} only")
    endif()
endif()
set(ENV{HELLO_GLUT_PROGRAM} ${unpacked}/${PROGRAM})
execute_process(COMMAND ${E2E_TEST} --gtest_filter=HelloGlut.QuitsWithStatusZeroOnQAndHasWrittenNothing
                RESULT_VARIABLE failed)
file(REMOVE_RECURSE ${unpacked})
if(failed)
    message(FATAL_ERROR "the program unpacked from ${name} did not pass")
endif()
