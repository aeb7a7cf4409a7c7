# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Arm Linux with Debian's multiarch cross compiler and the arm64
# -dev packages beside the native ones (scripts/setup arm64). What it builds runs here through
# qemu-user, which binfmt starts for every arm64 program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu) # the libraries in /usr/lib/aarch64-linux-gnu
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
