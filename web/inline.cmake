# SPDX-License-Identifier: MIT
# Writes OUTPUT: the page PAGE with the script SCRIPT in it, in place of its <script src>; and
# OUTPUT.csp: the page's Content-Security-Policy, which lets in its own inline script and style
# by their hashes, and nothing else.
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

# A policy's hash source: 'sha256-' and the base64 of the digest of the element's text.
function(hash_source text out)
    string(SHA256 hex "${text}")
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    set(base64 "")
    string(LENGTH "${hex}" length)
    foreach(at RANGE 0 ${length} 6) # three bytes at a time, fewer at the end
        string(SUBSTRING "${hex}" ${at} 6 group)
        string(LENGTH "${group}" digits)
        if(digits EQUAL 0)
            break()
        endif()
        math(EXPR bits "0x${group} << ((6 - ${digits}) * 4)")
        math(EXPR characters "${digits} / 2 + 1")
        foreach(i RANGE 0 3)
            if(i LESS characters)
                math(EXPR index "(${bits} >> (18 - 6 * ${i})) & 63")
                string(SUBSTRING "${alphabet}" ${index} 1 character)
                string(APPEND base64 "${character}")
            else()
                string(APPEND base64 "=")
            endif()
        endforeach()
    endforeach()
    set(${out} "'sha256-${base64}'" PARENT_SCOPE)
endfunction()

string(FIND "${page}" "<style>" style_start)
string(FIND "${page}" "</style>" style_end)
string(FIND "${page}" "<style" second_style REVERSE)
if(style_start EQUAL -1 OR style_end EQUAL -1 OR NOT second_style EQUAL style_start)
    message(FATAL_ERROR "${PAGE} has not one <style> for its policy to let in")
endif()
math(EXPR style_start "${style_start} + 7")
math(EXPR style_length "${style_end} - ${style_start}")
string(SUBSTRING "${page}" ${style_start} ${style_length} style)
hash_source("${script}" script_hash)
hash_source("${style}" style_hash)
# Each directive's why is in docs/browser.md.
file(WRITE "${OUTPUT}.csp"
     "default-src 'none'; script-src ${script_hash} 'wasm-unsafe-eval'; style-src ${style_hash}; "
     "img-src data:; connect-src 'self'; base-uri 'none'; form-action 'none'\n")
