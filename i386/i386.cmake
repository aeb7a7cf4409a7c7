# SPDX-License-Identifier: MIT
# Included right after project() in the i386 build; its tests come once the program exists.
set(HELLO_GLUT_I386_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${HELLO_GLUT_I386_DIR}/after.cmake)
