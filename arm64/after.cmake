# SPDX-License-Identifier: MIT
# The arm64 build's tests, run through qemu-user. Every row of the table applies: the arm64
# program is the same program, only emulated. Mesa's softpipe draws: llvmpipe compiles its
# shaders with LLVM, which under qemu-user takes seconds for the first frame (8.5 s with Debian
# 13's Mesa 25), by when the ship has flown; softpipe has its first at 1.1 s.
enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/cross_tests.cmake)
hello_glut_cross_tests(ARCH arm64 ENVIRONMENT GALLIUM_DRIVER=softpipe)
