# SPDX-License-Identifier: MIT
# Included right after project() in the Windows build. freeglut is Debian's own source, built as
# a static library by scripts/setup windows into HELLO_GLUT_FREEGLUT; the imported target that
# find_package(GLUT) then takes as it is says how to link it, which CMake's FindGLUT does not.
set(HELLO_GLUT_FREEGLUT "" CACHE PATH "Where scripts/setup windows installed freeglut for Windows")
if(NOT EXISTS ${HELLO_GLUT_FREEGLUT}/lib/libglut.a)
    message(FATAL_ERROR "the Windows build needs freeglut built for it: run scripts/setup windows")
endif()
add_library(GLUT::GLUT STATIC IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES
    IMPORTED_LOCATION ${HELLO_GLUT_FREEGLUT}/lib/libglut.a
    INTERFACE_INCLUDE_DIRECTORIES ${HELLO_GLUT_FREEGLUT}/include
    INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC # no dllimport
    INTERFACE_LINK_LIBRARIES "opengl32;winmm;gdi32")
set(GLUT_INCLUDE_DIR ${HELLO_GLUT_FREEGLUT}/include CACHE PATH "")
set(GLUT_glut_LIBRARY_RELEASE ${HELLO_GLUT_FREEGLUT}/lib/libglut.a CACHE FILEPATH "")
# The machine's own glut.pc describes the native library, not this one.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)

# The zip for Windows users, made by `cpack -G ZIP`: the program, a note and the licences only.
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
# Its files and tests, once the program's own target exists.
set(HELLO_GLUT_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${HELLO_GLUT_WINDOWS_DIR}/after.cmake)
