# SPDX-License-Identifier: MIT
# Included right after project() in a build for another architecture; its tests come once the
# program exists.
set(HELLO_GLUT_CROSS_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${HELLO_GLUT_CROSS_DIR}/after.cmake)
