#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# autopkgtest_test.sh OUT_DIR TARBALL [ARCH [NAME=VALUE...]]: the package's own tests
# (debian/tests) against the package installed, as Debian's CI runs them, by autopkgtest, on the
# clean machine that testbed.sh packed in TARBALL: there nothing is but what the package and the
# tests' Depends bring, so the tests pass only if those name all they need. ARCH is the package's
# and the testbed's, by default this machine's; the NAME=VALUE go to the tests' environment. A chroot, as user namespaces (autopkgtest's unshare)
# are refused to a process in one, which CI's roots are. This machine is left as it was.
set -euo pipefail
. "$(dirname "$0")/support/needs.sh"
needs package autopkgtest
out=$1 tarball=$2 arch=${3:-$(dpkg --print-architecture)}
environment=()
for setting in "${@:4}"; do environment+=(--env="$setting"); done
as_root=()
[[ $EUID -eq 0 ]] || as_root=(sudo)
work=$(mktemp -d /var/tmp/hello-glut-autopkgtest.XXXXXX)
root=$work/root
mounts=(proc sys dev)
cleanup() {
    set +e
    # Whatever the tests left running there would keep its mounts busy.
    # shellcheck disable=SC2016 # the inner shell's own argument
    "${as_root[@]}" bash -c 'root_id=$(stat -c %d:%i "$1") || exit 0
        for process in /proc/[0-9]*; do
            [[ "$(stat -L -c %d:%i "$process/root" 2>/dev/null)" != "$root_id" ]] ||
                kill -9 "${process#/proc/}" 2>/dev/null
        done' kill-left "$root"
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$root/${mounts[i]}"; then
            "${as_root[@]}" umount -R "$root/${mounts[i]}" || "${as_root[@]}" umount -R -l "$root/${mounts[i]}"
        fi
    done
    if grep -q " $work/" /proc/mounts; then
        echo "FAIL: $work is still mounted, so it was left in place"
        exit 1
    fi
    "${as_root[@]}" rm -rf --one-file-system "$work"
}
trap cleanup EXIT
"${as_root[@]}" mkdir "$root"
"${as_root[@]}" tar -C "$root" -xzf "$tarball"
# This machine's name server, to reach the archive.
"${as_root[@]}" cp /etc/resolv.conf "$root/etc/resolv.conf"
"${as_root[@]}" mount -t proc proc "$root/proc"
"${as_root[@]}" mount -t sysfs sysfs "$root/sys"
"${as_root[@]}" mount --rbind /dev "$root/dev"
"${as_root[@]}" mount --make-rslave "$root/dev"

# The source unpacked here, with its build's record of the packages built (debian/files), which
# makes it a built tree to autopkgtest: to unpack it there, autopkgtest would install dpkg-dev,
# and with it make and more that the tests might need unsaid.
dpkg-source --no-check -x "$(ls "$out"/src/hello-glut_*.dsc)" "$work/source" >/dev/null
cp "$out/src/hello-glut/debian/files" "$work/source/debian/files"

log=$out/autopkgtest
"${as_root[@]}" rm -rf "$log"
set +e
"${as_root[@]}" autopkgtest --output-dir "$log" --summary-file "$out/autopkgtest-summary" \
    --apt-upgrade "${environment[@]}" "$out"/src/hello-glut_*_"$arch".deb "$work/source" -- chroot "$root" >"$out/autopkgtest.log" 2>&1
status=$?
set -e
tail -25 "$out/autopkgtest.log"
echo "summary:"
cat "$out/autopkgtest-summary"
[[ $status -eq 0 ]] || { echo "FAIL: autopkgtest ended with $status"; exit 1; }
