#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_test.sh BUILD_DIR: `cmake --install` lays the program, its manual page, desktop entry,
# icon, metadata and documents, and nothing outside share/ but the program.
set -euo pipefail
. "$(dirname "$0")/support/needs.sh"
needs package desktop-file-validate
build=$1 app_id=invalid.hello_glut.hello_glut
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cmake --install "$build" --prefix "$root/usr" >/dev/null
laid=$(cd "$root/usr" && find . -type f | sort)
echo "installed:"; echo "$laid"

expected="./bin/hello-glut
./share/applications/$app_id.desktop
./share/doc/hello-glut/changelog.gz
./share/doc/hello-glut/copyright
./share/icons/hicolor/scalable/apps/hello-glut.svg
./share/man/man1/hello-glut.1.gz
./share/metainfo/$app_id.metainfo.xml"
[[ "$laid" == "$expected" ]] || { echo "FAIL: expected exactly:"; echo "$expected"; exit 1; }
[[ -x "$root/usr/bin/hello-glut" ]] || { echo "FAIL: bin/hello-glut is not executable"; exit 1; }
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
echo "desktop entry valid"
