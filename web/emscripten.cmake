# SPDX-License-Identifier: MIT
# Included right after project() in the browser build. OpenGL and GLUT come as the page's own
# JavaScript libraries (gl.js and glut.js), not as files, so the imported targets that the native
# build gets from find_package are made here, and find_package then takes them as they are.
# Emscripten's own GL and GLUT are left out, so that a call those two do not make fails the link.
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE
    "SHELL:-s AUTO_JS_LIBRARIES=0"
    "SHELL:--js-library \"${CMAKE_CURRENT_LIST_DIR}/gl.js\"") # quoted: a path may have spaces

add_library(GLUT::GLUT INTERFACE IMPORTED)
target_link_options(GLUT::GLUT INTERFACE "SHELL:--js-library \"${CMAKE_CURRENT_LIST_DIR}/glut.js\"")
set(GLUT_glut_LIBRARY glut CACHE STRING "the page's GLUT, a JavaScript library")
# The machine's own glut.pc describes the native library, not this one.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)
set_property(TARGET OpenGL::GL PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gl.js)
set_property(TARGET GLUT::GLUT PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/glut.js)
