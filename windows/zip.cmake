# SPDX-License-Identifier: MIT
# Read by cpack: the zip holds the windows component alone, at its top level, and is made the
# same from every build (zip_normalize.cmake).
if(CPACK_GENERATOR STREQUAL "ZIP")
    string(REPLACE ";ALL;" ";windows;" CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_INSTALL_CMAKE_PROJECTS}")
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip_normalize.cmake)
endif()
