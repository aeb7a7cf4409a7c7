# SPDX-License-Identifier: MIT
# The tests of a build for another architecture: the program is the same program, with another
# processor's arithmetic and byte order, emulated but for i386. Under emulation Mesa's softpipe
# draws: llvmpipe compiles its shaders with LLVM, which under qemu-user takes seconds for the
# first frame (8.5 s for arm64 with Debian 13's Mesa 25), by when the ship has flown; softpipe
# has its first at 1.1 s.
enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/cross_tests.cmake)
if(HELLO_GLUT_ARCH STREQUAL "i386")
    hello_glut_cross_tests(ARCH i386)
elseif(HELLO_GLUT_ARCH STREQUAL "s390x")
    # Big-endian, softpipe draws white as yellow (255, 255, 0) on an X server of the other byte
    # order (Mesa 22.3.6), as a GLX program without GLUT shows too; llvmpipe, Mesa's own
    # choice, draws it white, and here in time.
    hello_glut_cross_tests(ARCH s390x)
    # Drawn without GLUT under softpipe, the arrow is yellow: the row fails, as CTest expects here.
    # Once it passes, Mesa has mended softpipe.
    set(row HelloGlut.DrawsTheArrowInWhiteLinesOnBlack)
    add_test(NAME s390x.without_glut.softpipe.${row} COMMAND ${HELLO_GLUT_TESTS}/e2e_test --gtest_filter=${row})
    set_tests_properties(s390x.without_glut.softpipe.${row} PROPERTIES LABELS s390x RUN_SERIAL TRUE
        WILL_FAIL TRUE ENVIRONMENT "HELLO_GLUT_PROGRAM=$<TARGET_FILE:glx_arrow>;GALLIUM_DRIVER=softpipe")
elseif(HELLO_GLUT_ARCH STREQUAL "mips64el")
    # Mesa's software drivers (Mesa 22.3.6) store 8 bytes at an address only 4-byte aligned when
    # they draw, which a MIPS kernel puts right and qemu-user ends with SIGBUS, in a GLX program
    # without GLUT too: no row where the program draws can run here.
    hello_glut_cross_tests(ARCH mips64el ENVIRONMENT GALLIUM_DRIVER=softpipe NO_UNPACKED_RUN EXCLUDE
        HelloGlut.ShipRisesFromTheCentreAtTenUnitsPerSecond
        HelloGlut.DrawsTheArrowInWhiteLinesOnBlack
        HelloGlut.ViewStaysEmptyButRedrawnOnceTheShipHasFlownOut
        HelloGlut.KeysOtherThanLowerCaseQLeaveItRunning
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
    hello_glut_cross_tests(ARCH ${HELLO_GLUT_ARCH} ENVIRONMENT GALLIUM_DRIVER=softpipe)
endif()
