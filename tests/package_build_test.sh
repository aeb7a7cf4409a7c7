#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package_build_test.sh SOURCE_DIR OUT_DIR [ARCH]: the Debian source package and the binary
# package built from it by dpkg-buildpackage, as a distribution builds them, from a copy of the
# tree in OUT_DIR (for another ARCH, cross-built, its unit tests run natively or through
# qemu-user). The package depends on the GLUT and GL libraries that the program links, and holds
# the program where it belongs. The build may not warn: dpkg-shlibdeps warns of a library linked
# that the program calls nothing of.
set -euo pipefail
. "$(dirname "$0")/support/needs.sh"
needs package dpkg-buildpackage dh
source=$1 out=$2 arch=${3:-$(dpkg --print-architecture)}
tree=$out/src/hello-glut
"$(dirname "$0")/copy_tree.sh" "$source" "$tree"
options=(-us -uc) environment=()
if [[ $arch != "$(dpkg --print-architecture)" ]]; then
    triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    options+=(--host-arch "$arch" -Pcross)
    environment=(DEB_BUILD_OPTIONS=crossbuildcanrunhostbinaries CC="$triplet-gcc" CXX="$triplet-g++")
fi
echo "${environment[*]} dpkg-buildpackage ${options[*]}"
if ! (cd "$tree" && env "${environment[@]}" dpkg-buildpackage "${options[@]}") >"$out/build.log" 2>&1; then
    tail -40 "$out/build.log"
    echo "FAIL: dpkg-buildpackage failed; all it said is in $out/build.log"
    exit 1
fi
ls -1 "$out/src"
if grep -E 'warning' "$out/build.log"; then
    echo "FAIL: the build warns"
    exit 1
fi
deb=$(ls "$out"/src/hello-glut_*_"$arch".deb)
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || { echo "FAIL: the package is not for $arch"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libglut3.12 'libopengl0|libgl1' libc6; do
    grep -qE "(^|, )($library)( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $library"; exit 1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
echo "$contents"
grep -qx './usr/bin/hello-glut' <<<"$contents" || { echo "FAIL: no usr/bin/hello-glut"; exit 1; }
