#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# testbed.sh TARBALL: a clean machine to install the package on, packed in TARBALL (.tar.gz) for
# piuparts and autopkgtest: a minimal root (mmdebstrap's minbase) of this machine's Debian
# release, from the archive and suites this machine uses, that installs no Recommends, so that
# what the package and its tests need comes from their Depends alone. With --arch, of another
# architecture, whose programs binfmt_misc starts through qemu-user. testbed.sh --remove TARBALL.
set -euo pipefail
. "$(dirname "$0")/support/needs.sh"
needs package mmdebstrap
as_root=()
[[ $EUID -eq 0 ]] || as_root=(sudo)
if [[ $1 == --remove ]]; then
    "${as_root[@]}" rm -f "$2"
    exit
fi
arch=$(dpkg --print-architecture)
if [[ $1 == --arch ]]; then
    arch=$2
    shift 2
    needs package arch-test # mmdebstrap's check that this machine runs the architecture's programs
fi
tarball=$1
# shellcheck source=/dev/null # the machine's own
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
# shellcheck disable=SC2016 # apt's own fields, not the shell's
sources=$(apt-get indextargets --format '$(IDENTIFIER) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk -v r="$release" '$1 == "Packages" && $4 == "main" &&
                         ($3 == r || $3 == r "-updates" || $3 == r "-security") {
                             print "deb " $2 " " $3 " main" }' | sort -u)
[[ -n $sources ]] || { echo "FAIL: this machine names no Debian archive for $release"; exit 1; }
mkdir -p "$(dirname "$tarball")"
"${as_root[@]}" rm -f "$tarball"
# No service starts when a package is installed there. The hooks' $1 is theirs, the root.
# shellcheck disable=SC2016
"${as_root[@]}" mmdebstrap --variant=minbase --arch="$arch" --quiet --aptopt='APT::Install-Recommends "false"' \
    --customize-hook='printf "#!/bin/sh\nexit 101\n" >"$1/usr/sbin/policy-rc.d"' \
    --customize-hook='chmod +x "$1/usr/sbin/policy-rc.d"' \
    "$release" "$tarball" - <<<"$sources"
echo "testbed: Debian $release, $arch, minbase, $(du -h "$tarball" | cut -f1)"
