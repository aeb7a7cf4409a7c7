#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# hardening_test.sh BUILD_DIR ARCH [debian]: app/main.cpp was compiled in BUILD_DIR, for the
# Debian architecture ARCH, with every hardening flag of the project's own hardened builds, or,
# for a package build (debian), with every one that dpkg-buildflags gives for hardening=+all on
# this release; and where a flag asks for control-flow protection, the object is marked for it.
set -euo pipefail
build=$1 arch=$2 kind=${3:-project}
fail() { echo "FAIL: $*"; exit 1; }
object=$build/CMakeFiles/hello-glut.dir/app/main.cpp.o
[[ -f $object ]] || fail "no $object"
# An object of the architecture's word size and byte order.
bits=$(dpkg-architecture -a "$arch" -qDEB_HOST_ARCH_BITS 2>/dev/null)
endian=$(dpkg-architecture -a "$arch" -qDEB_HOST_ARCH_ENDIAN 2>/dev/null)
header=$(readelf -h "$object")
grep -q "Class: *ELF$bits" <<<"$header" || fail "main.cpp.o is not a $bits-bit object, as $arch's are"
grep -q "Data: .*$endian endian" <<<"$header" || fail "main.cpp.o is not $endian-endian, as $arch's are"
control_flow='' mark=''
case $arch in
    amd64 | i386) control_flow=-fcf-protection mark='x86 feature: IBT, SHSTK' ;;
    arm64) control_flow=-mbranch-protection=standard mark='AArch64 feature: BTI, PAC' ;;
    # GCC protects control flow on no other of Debian's architectures.
esac
if [[ $kind == debian ]]; then
    given=$(DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS
            DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
    expected=$(tr ' ' '\n' <<<"$given" |
        grep -E '^-(D_FORTIFY_SOURCE|fstack-protector|fstack-clash|fcf-protection|mbranch-protection|Wformat|Werror=format)' || true)
    echo "dpkg-buildflags $(dpkg-query -W -f='${Version}' dpkg-dev), hardening=+all for $arch: ${expected//$'\n'/ }"
else
    expected="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection${control_flow:+ $control_flow}"
    echo "the project's hardened build for $arch: $expected"
fi
command=$(grep -B4 '"file": ".*/app/main.cpp"' "$build/compile_commands.json" | grep -o '"command": .*' || true)
[[ -n $command ]] || fail "no compile command for app/main.cpp in $build"
for flag in $expected; do
    grep -q -- " $flag " <<<"$command " || fail "app/main.cpp was compiled without $flag"
done
if [[ -n $control_flow ]] && grep -q -- " $control_flow" <<<"$command"; then
    readelf -n "$object" | grep -q "$mark" || fail "main.cpp.o is not marked $mark"
    echo "main.cpp.o is marked $mark"
fi
echo "app/main.cpp was compiled with each of them"
