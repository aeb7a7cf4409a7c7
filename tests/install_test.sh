#!/usr/bin/env bash
# install_test.sh BUILD_DIR: `cmake --install` lays the program and its desktop entry, and
# nothing outside share/ but the program.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cmake --install "$build" --prefix "$root/usr" >/dev/null
laid=$(cd "$root/usr" && find . -type f | sort)
echo "installed:"; echo "$laid"

expected=$'./bin/hello-glut\n./share/applications/hello-glut.desktop\n./share/icons/hicolor/scalable/apps/hello-glut.svg'
[[ "$laid" == "$expected" ]] || { echo "FAIL: expected exactly:"; echo "$expected"; exit 1; }
[[ -x "$root/usr/bin/hello-glut" ]] || { echo "FAIL: bin/hello-glut is not executable"; exit 1; }
desktop-file-validate "$root/usr/share/applications/hello-glut.desktop"
echo "desktop entry valid"
