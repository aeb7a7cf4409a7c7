#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package_build_test.sh BUILD_DIR OUT_DIR: CPack makes a Debian package whose Depends name the
# GLUT and GL libraries that the program links.
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
echo "package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libglut3.12 'libopengl0|libgl1' libc6; do
    grep -qE "(^|, )($library)( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $library"; exit 1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
echo "$contents"
grep -qx './usr/bin/hello-glut' <<<"$contents" || { echo "FAIL: no usr/bin/hello-glut"; exit 1; }
