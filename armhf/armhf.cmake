# SPDX-License-Identifier: MIT
# Included right after project() in the armhf build; its tests come once the program exists.
set(HELLO_GLUT_ARMHF_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${HELLO_GLUT_ARMHF_DIR}/after.cmake)
