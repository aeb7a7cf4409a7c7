# SPDX-License-Identifier: MIT
# Included right after project() in the arm64 build; its tests come once the program exists.
set(HELLO_GLUT_ARM64_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${HELLO_GLUT_ARM64_DIR}/after.cmake)
