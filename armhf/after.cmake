# SPDX-License-Identifier: MIT
# The armhf build's tests, run through qemu-user. Every row of the table applies: the armhf
# program is the same program, only emulated, and on Debian 13 with 64-bit time. Mesa's softpipe
# draws, as for arm64: llvmpipe's first frame comes too late under emulation.
enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/cross_tests.cmake)
hello_glut_cross_tests(ARCH armhf ENVIRONMENT GALLIUM_DRIVER=softpipe)
