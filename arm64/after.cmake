# SPDX-License-Identifier: MIT
# The arm64 build's tests: the native end-to-end table against the arm64 program, run through
# qemu-user, with the frame shim built for arm64 too, since it goes into the program's process.
add_library(frame_shim MODULE ${PROJECT_SOURCE_DIR}/tests/support/frame_shim.cpp)
target_include_directories(frame_shim PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(frame_shim PRIVATE ${CMAKE_DL_LIBS} project_warnings)

enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/e2e_table.cmake)
# Every row applies: the arm64 program is the same program, only emulated. Mesa's softpipe draws:
# llvmpipe compiles its shaders with LLVM, which under qemu-user takes seconds for the first frame
# (8.5 s with Debian 13's Mesa 25), by when the ship has flown; softpipe has its first at 1.1 s.
hello_glut_e2e_table(LABEL arm64 PROGRAM $<TARGET_FILE:hello-glut> FRAME_SHIM $<TARGET_FILE:frame_shim>
                     ENVIRONMENT GALLIUM_DRIVER=softpipe)

# The arm64 Debian package, cross-built by dpkg-buildpackage, and checked as the native one is.
set(tests ${PROJECT_SOURCE_DIR}/tests)
set(packages ${CMAKE_BINARY_DIR}/debian-packages)
add_test(NAME arm64.package.builds_from_source
         COMMAND ${tests}/package_build_test.sh ${PROJECT_SOURCE_DIR} ${packages} arm64)
set_tests_properties(arm64.package.builds_from_source PROPERTIES FIXTURES_SETUP arm64_deb TIMEOUT 300)
set(package_tests arm64.package.builds_from_source)
foreach(check lintian hardening)
    add_test(NAME arm64.package.passes_${check}
             COMMAND ${tests}/package_check_test.sh ${check} ${packages} arm64)
    list(APPEND package_tests arm64.package.passes_${check})
endforeach()
add_test(NAME arm64.package.runs_when_unpacked
         COMMAND ${CMAKE_COMMAND} -DARCHIVE=${packages}/src/hello-glut_${PROJECT_VERSION}_arm64.deb
                 -DPROGRAM=usr/bin/hello-glut -DE2E_TEST=${HELLO_GLUT_TESTS}/e2e_test
                 -P ${tests}/unpacked_runs.cmake)
set_tests_properties(arm64.package.runs_when_unpacked PROPERTIES RUN_SERIAL TRUE
                     ENVIRONMENT GALLIUM_DRIVER=softpipe) # as the table above, under emulation
list(APPEND package_tests arm64.package.runs_when_unpacked)
add_test(NAME arm64.hardened_as_the_project_builds COMMAND ${tests}/hardening_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(${package_tests} arm64.hardened_as_the_project_builds PROPERTIES LABELS arm64)
set_tests_properties(arm64.package.passes_lintian arm64.package.passes_hardening
                     arm64.package.runs_when_unpacked PROPERTIES FIXTURES_REQUIRED arm64_deb)
