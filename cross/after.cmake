# SPDX-License-Identifier: MIT
# The tests of a build for another architecture: the program is the same program, with another
# processor's arithmetic and byte order, emulated but for i386. Under emulation Mesa's softpipe
# draws: llvmpipe compiles its shaders with LLVM, which under qemu-user takes seconds for the
# first frame (8.5 s for arm64 with Debian 13's Mesa 25), by when the ship has flown; softpipe
# has its first at 1.1 s. The rows read the time a frame shows from the program's own clock,
# which the frame shim slows twice, for more frames in each of its seconds: the emulator's speed
# on a busy machine is then no part of a verdict.
set(emulated GALLIUM_DRIVER=softpipe HELLO_GLUT_PROGRAM_CLOCK=2)
enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/cross_tests.cmake)
if(HELLO_GLUT_ARCH STREQUAL "i386")
    hello_glut_cross_tests(ARCH i386)
elseif(HELLO_GLUT_ARCH STREQUAL "s390x")
    # Big-endian, softpipe draws white as yellow (255, 255, 0) on an X server of the other byte
    # order (Mesa 22.3.6), and the ship drawn without GLUT as well: the colour row cannot hold
    # here, and the row without GLUT is expected to fail; once it passes, Mesa has mended it.
    # llvmpipe draws it white, but under qemu-user on a busy machine its first frame came after
    # the ship had flown.
    hello_glut_cross_tests(ARCH s390x ENVIRONMENT ${emulated}
                           EXCLUDE HelloGlut.DrawsTheArrowInWhiteLinesOnBlack)
    set_tests_properties(s390x.without_glut.HelloGlut.DrawsTheArrowInWhiteLinesOnBlack
                         PROPERTIES WILL_FAIL TRUE)
elseif(HELLO_GLUT_ARCH STREQUAL "mips64el")
    # Mesa's software drivers (Mesa 22.3.6) store 8 bytes at an address only 4-byte aligned when
    # they draw, which a MIPS kernel puts right and qemu-user ends with SIGBUS, in a GLX program
    # without GLUT too: no row where the program draws can run here.
    hello_glut_cross_tests(ARCH mips64el ENVIRONMENT ${emulated} NO_UNPACKED_RUN EXCLUDE
        HelloGlut.ShipRisesFromTheCentreAtTenUnitsPerSecond
        HelloGlut.DrawsTheArrowInWhiteLinesOnBlack
        HelloGlut.ViewStaysEmptyButRedrawnOnceTheShipHasFlownOut
        HelloGlut.KeysOtherThanLowerCaseQChangeNothing
        HelloGlut.QuitsWithStatusZeroOnQAndHasWrittenNothing
        HelloGlut.HandsItsCommandLineToTheToolkit
        FrameRate.*
        Table/OnAHostileDisplay.EndsAsAUserWouldExpect/ServerGoesAwayMidRun
        Table/OnAHostileDisplay.EndsAsAUserWouldExpect/WindowManagerAsksToClose
        Table/OnAHostileDisplay.EndsAsAUserWouldExpect/SixteenBitDisplay
        Table/OnADesktop.*)
    # The ship drawn without GLUT ends the same way, as CTest expects here; once it draws, Mesa or
    # qemu-user has mended it.
    set_tests_properties(mips64el.without_glut.HelloGlut.DrawsTheArrowInWhiteLinesOnBlack
                         PROPERTIES WILL_FAIL TRUE)
else()
    hello_glut_cross_tests(ARCH ${HELLO_GLUT_ARCH} ENVIRONMENT ${emulated})
endif()
