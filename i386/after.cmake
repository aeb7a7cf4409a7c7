# SPDX-License-Identifier: MIT
# The i386 build's tests, run natively beside the machine's own libraries. Every row of the
# table applies: the i386 program is the same program, with x87 arithmetic.
enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/cross_tests.cmake)
hello_glut_cross_tests(ARCH i386)
