#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# unknown_calls.sh EMXX WEB_DIR WORK_DIR
# A GL call and a GLUT call that the page's libraries do not have fail the link, each named,
# rather than finding a stand-in among Emscripten's own.
set -euo pipefail
emxx=$1 web=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cat >"$work/calls.cpp" <<'PROGRAM'
#include <GL/glut.h>
int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glColor3f(1, 0, 0);
    glutSolidTeapot(1);
}
PROGRAM
if "$emxx" "$work/calls.cpp" -s AUTO_JS_LIBRARIES=0 --js-library "$web/gl.js" \
        --js-library "$web/glut.js" -o "$work/calls.js" >"$work/link.log" 2>&1; then
    echo "FAIL: linked, with calls that the page's libraries do not have"
    exit 1
fi
for call in glColor3f glutSolidTeapot; do
    grep -qE "undefined symbol: $call( |$)" "$work/link.log" ||
        { cat "$work/link.log"; echo "FAIL: $call is not named"; exit 1; }
done
echo "the link failed, naming glColor3f and glutSolidTeapot"
