# SPDX-License-Identifier: MIT
# Building for 32-bit x86 Linux with Debian's multiarch cross compiler, for Debian's i386 baseline
# (i686, x87 arithmetic, no SSE required), and the i386 -dev packages beside the native ones
# (scripts/setup i386). What it builds runs here as it is, on the x86-64 kernel.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu) # the libraries in /usr/lib/i386-linux-gnu
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
