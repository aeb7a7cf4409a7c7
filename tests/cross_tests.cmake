# SPDX-License-Identifier: MIT
# The tests of a build for another Debian architecture, which runs here as it is, natively or
# through qemu-user: the native end-to-end table against its program, with a frame shim built for
# it too, since the shim goes into the program's process; its Debian package, built by
# dpkg-buildpackage with its unit tests, checked as the native one is but for piuparts (which
# would need the architecture's testbed, minutes under qemu-user, to install and purge the files
# that the native package has too), and on that testbed, when asked for; and its hardened build.
#   hello_glut_cross_tests(ARCH arch [ENVIRONMENT NAME=value...] [COLOURS_SEEN r,g,b/...])
# COLOURS_SEEN: what this machine's X server shows of the four colours drawn without GLUT, where
# that is not what was drawn.
include(${CMAKE_CURRENT_LIST_DIR}/e2e_table.cmake)

# The ship and four colours drawn without GLUT, and the rows that need colours, on an X server of
# the build's own byte order: its own Xvfb under qemu-user (cross/xvfb), where they are as drawn.
function(hello_glut_own_server_tests arch environment)
    set(bin ${PROJECT_SOURCE_DIR}/build-xvfb-${arch}/usr/bin)
    if(NOT EXISTS ${bin}/Xvfb OR NOT EXISTS ${bin}/xkbcomp)
        message(FATAL_ERROR "No Xvfb and xkbcomp of ${arch} in ${bin}: run scripts/setup ${arch}")
    endif()
    add_library(keymap_compiler_shim MODULE
                ${PROJECT_SOURCE_DIR}/tests/support/keymap_compiler_shim.cpp)
    target_link_libraries(keymap_compiler_shim PRIVATE project_warnings)
    # LD_PRELOAD splits at spaces: the shim goes by its bare name, on the library path.
    set(server ${CMAKE_CURRENT_BINARY_DIR}/own-xvfb)
    set(shim $<TARGET_FILE_NAME:keymap_compiler_shim>)
    set(shim_dir $<TARGET_FILE_DIR:keymap_compiler_shim>)
    file(GENERATE OUTPUT ${server} CONTENT "#!/bin/sh
exec env LD_PRELOAD=${shim} LD_LIBRARY_PATH='${shim_dir}' KEYMAP_COMPILER='${bin}/xkbcomp' '${bin}/Xvfb' \"$@\"
" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
        WORLD_EXECUTE)
    # What the build lacks there is only what another byte order takes from it: nothing.
    list(APPEND environment HELLO_GLUT_XVFB=${server})
    hello_glut_native_tests(BINARY colours_test PREFIX ${arch}.own_server. LABEL ${arch}
                            ENVIRONMENT HELLO_GLUT_GLX=$<TARGET_FILE:glx_arrow> ${environment})
    add_test(NAME ${arch}.own_server.rows_needing_colours COMMAND ${HELLO_GLUT_TESTS}/e2e_test)
    set_tests_properties(${arch}.own_server.rows_needing_colours PROPERTIES LABELS ${arch}
        RUN_SERIAL TRUE ENVIRONMENT
        "HELLO_GLUT_PROGRAM=$<TARGET_FILE:hello-glut>;HELLO_GLUT_ROWS_NEEDING=colours;${environment}")
endfunction()

function(hello_glut_cross_tests)
    cmake_parse_arguments(PARSE_ARGV 0 cross "" "ARCH;COLOURS_SEEN" "ENVIRONMENT")
    set(arch ${cross_ARCH})
    add_library(frame_shim MODULE ${PROJECT_SOURCE_DIR}/tests/support/frame_shim.cpp)
    target_include_directories(frame_shim PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(frame_shim PRIVATE ${CMAKE_DL_LIBS} project_warnings)
    # Where the processor has no 64-bit atomic stores of its own (armel), libatomic makes them.
    include(CheckCXXSourceCompiles)
    check_cxx_source_compiles("#include <cstdint>
        std::uint64_t shared;
        int main() { __atomic_store_n(&shared, 1u, __ATOMIC_RELAXED); return 0; }"
        HELLO_GLUT_ATOMICS_INLINE)
    if(NOT HELLO_GLUT_ATOMICS_INLINE)
        target_link_libraries(frame_shim PRIVATE atomic)
    endif()
    # The package's tests on the architecture's testbed get the environment without the shim.
    set(testbed_environment HELLO_GLUT_BUILD=${arch} ${cross_ENVIRONMENT})
    # Every test here that starts a program may preload the shim into it.
    list(APPEND cross_ENVIRONMENT HELLO_GLUT_FRAME_SHIM=$<TARGET_FILE:frame_shim>)
    hello_glut_e2e_table(LABEL ${arch} PROGRAM $<TARGET_FILE:hello-glut>
                         ENVIRONMENT ${cross_ENVIRONMENT})

    # The ship and four colours drawn without GLUT, to tell the GL's faults from the rest.
    include(${PROJECT_SOURCE_DIR}/tests/glx_arrow.cmake)
    set(without_glut HELLO_GLUT_BUILD=${arch} HELLO_GLUT_GLX=$<TARGET_FILE:glx_arrow>
        ${cross_ENVIRONMENT})
    if(cross_COLOURS_SEEN)
        list(APPEND without_glut HELLO_GLUT_COLOURS_SEEN=${cross_COLOURS_SEEN})
    endif()
    hello_glut_native_tests(BINARY colours_test PREFIX ${arch}.without_glut. LABEL ${arch}
                            ENVIRONMENT ${without_glut})
    # This machine's X server is little-endian: a big-endian build's colours again on its own.
    if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
        hello_glut_own_server_tests(${arch} "${cross_ENVIRONMENT}")
    endif()

    set(tests ${PROJECT_SOURCE_DIR}/tests)
    set(packages ${CMAKE_BINARY_DIR}/debian-packages)
    set(built ${arch}.package.builds_from_source)
    add_test(NAME ${built} COMMAND ${tests}/package_build_test.sh ${PROJECT_SOURCE_DIR} ${packages} ${arch})
    set_tests_properties(${built} PROPERTIES FIXTURES_SETUP ${arch}_deb TIMEOUT 600)
    set(checks)
    foreach(check lintian appstream manpage hardening)
        add_test(NAME ${arch}.package.passes_${check}
                 COMMAND ${tests}/package_check_test.sh ${check} ${packages} ${arch})
        list(APPEND checks ${arch}.package.passes_${check})
    endforeach()
    # The unpacked program is tried by the row that quits, and left out with it.
    add_test(NAME ${arch}.package.runs_when_unpacked
             COMMAND ${CMAKE_COMMAND} -DARCHIVE=${packages}/src/hello-glut_${PROJECT_VERSION}_${arch}.deb
                     -DPROGRAM=usr/bin/hello-glut -DE2E_TEST=${HELLO_GLUT_TESTS}/e2e_test
                     -P ${tests}/unpacked_runs.cmake)
    # As the table above; skipped, saying why, where the build cannot run the row it takes.
    set_tests_properties(${arch}.package.runs_when_unpacked PROPERTIES RUN_SERIAL TRUE
                         ENVIRONMENT "HELLO_GLUT_BUILD=${arch};${cross_ENVIRONMENT}"
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    list(APPEND checks ${arch}.package.runs_when_unpacked)
    # The package's own tests on a clean testbed of the architecture, as Debian's CI runs them
    # there; they take minutes, so only when asked for (label autopkgtest).
    set(testbed ${CMAKE_BINARY_DIR}/testbed/root.tar.gz)
    add_test(NAME ${arch}.package.testbed_made COMMAND ${tests}/testbed.sh --arch ${arch} ${testbed})
    add_test(NAME ${arch}.package.testbed_removed COMMAND ${tests}/testbed.sh --remove ${testbed})
    set_tests_properties(${arch}.package.testbed_made PROPERTIES FIXTURES_SETUP ${arch}_testbed
                         TIMEOUT 900)
    set_tests_properties(${arch}.package.testbed_removed PROPERTIES FIXTURES_CLEANUP ${arch}_testbed)
    add_test(NAME ${arch}.package.autopkgtest
             COMMAND ${tests}/autopkgtest_test.sh ${packages} ${testbed} ${arch} ${testbed_environment})
    set_tests_properties(${arch}.package.autopkgtest PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800
                         FIXTURES_REQUIRED "${arch}_deb;${arch}_testbed")
    set_tests_properties(${arch}.package.testbed_made ${arch}.package.testbed_removed
                         ${arch}.package.autopkgtest PROPERTIES LABELS autopkgtest)
    add_test(NAME ${arch}.hardened_as_the_project_builds
             COMMAND ${tests}/hardening_test.sh ${CMAKE_BINARY_DIR} ${arch})
    set_tests_properties(${built} ${checks} ${arch}.hardened_as_the_project_builds
                         PROPERTIES LABELS ${arch})
    set_tests_properties(${checks} PROPERTIES FIXTURES_REQUIRED ${arch}_deb)
endfunction()
