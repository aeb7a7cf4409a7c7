# SPDX-License-Identifier: MIT
# The Windows build's own files and tests, read once the program's target exists.
# The program as users get it, without its symbols: stripped as it is linked, as a strip after
# would write the time of day into its header again.
target_link_options(hello-glut PRIVATE -s)
install(TARGETS hello-glut RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${HELLO_GLUT_FREEGLUT}/COPYING
        ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION . COMPONENT windows)
set(CPACK_GENERATOR ZIP)
include(CPack)

# The native end-to-end table against the .exe under Wine, each row on a virtual display of its
# own, with one new Wine prefix for the whole run. Its rows hold the program's clock with a
# winmm.dll of their own, which the launcher puts beside the program.
add_library(clock_shim SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/clock_shim.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/winmm.def)
set_target_properties(clock_shim PROPERTIES OUTPUT_NAME winmm PREFIX "")
target_include_directories(clock_shim PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_options(clock_shim PRIVATE -static-libgcc -static-libstdc++)
target_link_libraries(clock_shim PRIVATE project_warnings)
set(clock_shim HELLO_GLUT_FRAME_SHIM=$<TARGET_FILE:clock_shim>)
enable_testing()
set(wine ${CMAKE_CURRENT_LIST_DIR}/tests/under-wine)
set(prefix WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME windows.new_prefix COMMAND ${wine} prefix)
add_test(NAME windows.stop_wine COMMAND ${wine} stop)
set_tests_properties(windows.new_prefix windows.stop_wine PROPERTIES ENVIRONMENT ${prefix})
set_tests_properties(windows.new_prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(windows.stop_wine PROPERTIES FIXTURES_CLEANUP wine)
include(${PROJECT_SOURCE_DIR}/tests/e2e_table.cmake)
# What Windows under Wine cannot run of it, and why, is in tests/lacks.
hello_glut_e2e_table(LABEL windows PROGRAM $<TARGET_FILE:hello-glut> LAUNCHER ${wine}
                     FRAME_SHIM $<TARGET_FILE:clock_shim> ENVIRONMENT ${prefix} FIXTURES wine)

# The zip for users, and the program unpacked from it.
set(zip ${CMAKE_BINARY_DIR}/zip/${PROJECT_NAME}-${PROJECT_VERSION}-win64.zip)
add_test(NAME windows.zip_builds
         COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -B ${CMAKE_BINARY_DIR}/zip)
add_test(NAME windows.zip_runs
         COMMAND ${CMAKE_COMMAND} -DARCHIVE=${zip} -DPROGRAM=hello-glut.exe
                 "-DMEMBERS=COPYING;LICENSE;README.txt;hello-glut.exe"
                 -DE2E_TEST=${HELLO_GLUT_TESTS}/e2e_test
                 -P ${PROJECT_SOURCE_DIR}/tests/unpacked_runs.cmake)
set_tests_properties(windows.zip_builds PROPERTIES FIXTURES_SETUP zip)
set_tests_properties(windows.zip_runs PROPERTIES FIXTURES_REQUIRED "wine;zip" RUN_SERIAL TRUE
                     ENVIRONMENT "${prefix};HELLO_GLUT_LAUNCHER=${wine};${clock_shim}")
set_tests_properties(windows.new_prefix windows.stop_wine windows.zip_builds windows.zip_runs
                     PROPERTIES LABELS windows TIMEOUT 120)

# The zip, built again elsewhere and otherwise, is the same bit for bit.
add_test(NAME windows.zip_is_reproducible
         COMMAND ${PROJECT_SOURCE_DIR}/tests/reproducible_test.sh zip ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/reproducible ${HELLO_GLUT_FREEGLUT})
set_tests_properties(windows.zip_is_reproducible PROPERTIES LABELS "windows;reproducible" TIMEOUT 300)
