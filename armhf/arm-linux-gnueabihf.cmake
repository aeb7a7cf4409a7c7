# SPDX-License-Identifier: MIT
# Cross-compiling for 32-bit Arm Linux (hard-float) with Debian's multiarch cross compiler and
# the armhf -dev packages beside the native ones (scripts/setup armhf). Debian 13's compiler and
# libraries keep time in 64 bits there, Debian 12's in 32. What it builds runs here through
# qemu-user, which binfmt starts for every 32-bit Arm program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf) # the libraries in /usr/lib/arm-linux-gnueabihf
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
