# SPDX-License-Identifier: MIT
# Writes OUTPUT: the page PAGE with the script SCRIPT in it, in place of its <script src>.
#   cmake -DPAGE=index.html -DSCRIPT=hello-glut.js -DOUTPUT=out/index.html -P inline.cmake
file(READ "${PAGE}" page)
file(READ "${SCRIPT}" script)
set(tag "<script src=\"hello-glut.js\"></script>")
string(FIND "${page}" "${tag}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${tag} to put the program in")
endif()
# What would end the script early in a page, or hide its end.
string(TOLOWER "${script}" lower)
foreach(breaker "</script" "<!--")
    string(FIND "${lower}" "${breaker}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${SCRIPT} holds ${breaker}, which cannot stand in a page's script")
    endif()
endforeach()
string(REPLACE "${tag}" "<script>${script}</script>" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
