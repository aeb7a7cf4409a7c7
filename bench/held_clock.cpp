// SPDX-License-Identifier: MIT
// The fixed frame is the program's own app/main.cpp with its clock held at 0: linked with
// --wrap=glutGet, its reading of GLUT's clock comes here, so that each frame moves the ship by
// 0 ms and draws it at the centre.
#include <GL/glut.h>

// The linker's names for the wrapped call and for GLUT's own.
extern "C" int __real_glutGet(GLenum what); // NOLINT(bugprone-reserved-identifier)
extern "C" int __wrap_glutGet(GLenum what); // NOLINT(bugprone-reserved-identifier)

extern "C" int __wrap_glutGet(GLenum what) { // NOLINT(bugprone-reserved-identifier)
    return what == GLUT_ELAPSED_TIME ? 0 : __real_glutGet(what);
}
