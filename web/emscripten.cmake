# SPDX-License-Identifier: MIT
# Included right after project() in the browser build. Emscripten brings OpenGL and GLUT as
# JavaScript libraries, not as files, so the imported targets that the native build gets from
# find_package are made here, and find_package then takes them as they are.
add_library(OpenGL::GL INTERFACE IMPORTED)
# The program draws with the fixed-function immediate mode, which WebGL has only emulated.
target_link_options(OpenGL::GL INTERFACE -lGL "SHELL:-s LEGACY_GL_EMULATION=1")

add_library(GLUT::GLUT INTERFACE IMPORTED)
target_link_options(GLUT::GLUT INTERFACE -lglut)
set(GLUT_glut_LIBRARY glut CACHE STRING "Emscripten's GLUT, a JavaScript library")
# The machine's own glut.pc describes the native library, not this one.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)
