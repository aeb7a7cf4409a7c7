#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# autopkgtest_test.sh OUT_DIR: the package's own tests (debian/tests) against the package
# installed on this machine, as Debian's CI runs them, by autopkgtest with its null runner. A
# package that was not installed before is removed again after.
set -euo pipefail
out=$1
changes=$(ls "$out"/src/hello-glut_*_"$(dpkg --print-architecture)".changes)
as_root=()
[[ $EUID -eq 0 ]] || as_root=(sudo)
was_installed=$(dpkg-query -W -f='${db:Status-Status}' hello-glut 2>/dev/null || true)
log=$out/autopkgtest
rm -rf "$log"
set +e
"${as_root[@]}" autopkgtest --output-dir "$log" --summary-file "$out/autopkgtest-summary" \
    "$changes" -- null >"$out/autopkgtest.log" 2>&1
status=$?
set -e
[[ $was_installed == installed ]] || "${as_root[@]}" dpkg --purge hello-glut >/dev/null
tail -25 "$out/autopkgtest.log"
echo "summary:"
cat "$out/autopkgtest-summary"
[[ $status -eq 0 ]] || { echo "FAIL: autopkgtest ended with $status"; exit 1; }
