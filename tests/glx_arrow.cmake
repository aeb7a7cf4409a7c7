# SPDX-License-Identifier: MIT
# glx_arrow: the ship, or four colours, drawn as the program draws them but through GLX and Xlib
# alone, in the window the tests expect, for the main build and for each build for another
# architecture.
find_package(X11 REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/expected.cmake)
add_executable(glx_arrow ${CMAKE_CURRENT_LIST_DIR}/support/glx_arrow.cpp)
target_include_directories(glx_arrow PRIVATE ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(glx_arrow PRIVATE ship_model expected OpenGL::GLX X11::X11 project_warnings)
