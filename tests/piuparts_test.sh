#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# piuparts_test.sh OUT_DIR TARBALL: the package that package_build_test.sh built in OUT_DIR
# installs, is removed, installs again over its leftovers, and purges cleanly on the clean machine that testbed.sh packed in TARBALL, its
# dependencies from this machine's archive, leaving no file behind (piuparts).
set -euo pipefail
. "$(dirname "$0")/support/needs.sh"
needs package piuparts
out=$1 tarball=$2
deb=$(ls "$out"/src/hello-glut_*_"$(dpkg --print-architecture)".deb)
as_root=()
[[ $EUID -eq 0 ]] || as_root=(sudo)
# piuparts makes its chroots under here; TMPDIR could be a tmpfs too small for them.
work=$(mktemp -d /var/tmp/hello-glut-piuparts.XXXXXX)
trap '"${as_root[@]}" rm -rf --one-file-system "$work"' EXIT
log=$out/piuparts.log
rm -f "$log" # piuparts adds to it
# The package is not in the archive, so there is no upgrade from it to test; the testbed already
# has the sources it should use.
set +e
"${as_root[@]}" piuparts --basetgz "$tarball" --tmpdir "$work" --keep-sources-list \
    --no-upgrade-test --install-remove-install --log-file "$log" "$deb" >/dev/null 2>&1
status=$?
set -e
[[ $status -eq 0 ]] || { tail -40 "$log"; echo "FAIL: piuparts ended with $status"; exit 1; }
grep -E '^[0-9.ms]+ INFO: (piuparts version|PASS)' "$log"
