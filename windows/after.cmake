# SPDX-License-Identifier: MIT
# The Windows build's own files and tests, read once the program's target exists.
install(TARGETS hello-glut RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${HELLO_GLUT_FREEGLUT}/COPYING
        ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION . COMPONENT windows)

# Under Wine, on virtual displays of their own, with one new Wine prefix for the whole run.
enable_testing()
find_program(HELLO_GLUT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED) # with python3-xlib
set(harness ${HELLO_GLUT_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/tests/wine_test.py)
set(prefix ${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME windows.new_prefix COMMAND ${harness} prefix ${prefix})
add_test(NAME windows.stop_wine COMMAND ${harness} stop ${prefix})
set(checks)
foreach(check window flight keys)
    add_test(NAME windows.${check} COMMAND ${harness} ${check} ${prefix} $<TARGET_FILE:hello-glut>)
    list(APPEND checks windows.${check})
endforeach()
set(zip ${CMAKE_BINARY_DIR}/zip/${PROJECT_NAME}-${PROJECT_VERSION}-win64.zip)
add_test(NAME windows.zip_builds
         COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -B ${CMAKE_BINARY_DIR}/zip)
add_test(NAME windows.zip_runs COMMAND ${harness} zip ${prefix} ${zip})
set_tests_properties(windows.new_prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(windows.stop_wine PROPERTIES FIXTURES_CLEANUP wine)
set_tests_properties(windows.zip_builds PROPERTIES FIXTURES_SETUP zip)
set_tests_properties(${checks} windows.zip_runs PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
set_tests_properties(windows.zip_runs PROPERTIES FIXTURES_REQUIRED "wine;zip")
set_tests_properties(windows.new_prefix windows.stop_wine ${checks} windows.zip_builds
                     windows.zip_runs PROPERTIES LABELS windows TIMEOUT 120)
