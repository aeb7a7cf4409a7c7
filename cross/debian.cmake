# SPDX-License-Identifier: MIT
# Building for another Debian architecture (HELLO_GLUT_ARCH: arm64, armhf, i386, ...) with Debian's
# multiarch cross compiler for it and its -dev packages beside the native ones (scripts/setup
# ARCH). Each keeps Debian's own baseline for the architecture: the compiler's defaults. What it
# builds runs here as it is, natively (i386 on x86-64) or through qemu-user, which binfmt starts.
set(CMAKE_SYSTEM_NAME Linux)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HELLO_GLUT_ARCH) # the compiler checks build for it too
foreach(variable GNU_TYPE GNU_CPU MULTIARCH)
    execute_process(COMMAND dpkg-architecture -a ${HELLO_GLUT_ARCH} -qDEB_HOST_${variable}
                    OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_SYSTEM_PROCESSOR ${GNU_CPU})
set(CMAKE_C_COMPILER ${GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${GNU_TYPE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${MULTIARCH}) # the libraries in /usr/lib/<multiarch>
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
