# SPDX-License-Identifier: MIT
# The arm64 build's tests: the native end-to-end table against the arm64 program, run through
# qemu-user, with the frame shim built for arm64 too, since it goes into the program's process.
add_library(frame_shim MODULE ${PROJECT_SOURCE_DIR}/tests/support/frame_shim.cpp)
target_include_directories(frame_shim PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(frame_shim PRIVATE ${CMAKE_DL_LIBS} project_warnings)

enable_testing()
include(${PROJECT_SOURCE_DIR}/tests/e2e_table.cmake)
# Every row applies: the arm64 program is the same program, only emulated.
hello_glut_e2e_table(LABEL arm64 PROGRAM $<TARGET_FILE:hello-glut> FRAME_SHIM $<TARGET_FILE:frame_shim>)
