# SPDX-License-Identifier: MIT
# The tests of a build for another architecture: the program is the same program, with another
# processor's arithmetic and byte order, emulated but for i386. Under emulation Mesa's softpipe
# draws: llvmpipe compiles its shaders with LLVM, which under qemu-user takes seconds for the
# first frame (8.5 s for arm64 with Debian 13's Mesa 25), by when the ship has flown; softpipe
# has its first at 1.1 s. Emulated, even the row that times the ship by the real clock holds the
# program's, as the others do: the emulator's speed on a busy machine is no part of a verdict.
set(emulated GALLIUM_DRIVER=softpipe HELLO_GLUT_EMULATED=1)
enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/cross_tests.cmake)
# What a build cannot run of the end-to-end table, and why, is in tests/lacks. Mesa's fault on
# s390x is recorded as it shows: its software GLX sends the pixels to an X server of the other
# byte order in s390x's own (docs/architectures.md). The day that fails, see whether Mesa has
# mended it.
if(HELLO_GLUT_ARCH STREQUAL "i386")
    hello_glut_cross_tests(ARCH i386)
elseif(HELLO_GLUT_ARCH STREQUAL "s390x")
    hello_glut_cross_tests(ARCH s390x ENVIRONMENT ${emulated}
                           COLOURS_SEEN 255,255,0/0,255,0/0,0,0/255,0,0)
else()
    hello_glut_cross_tests(ARCH ${HELLO_GLUT_ARCH} ENVIRONMENT ${emulated})
endif()
