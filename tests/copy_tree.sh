#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# copy_tree.sh SOURCE_DIR DEST: the project's files as they are in the work tree, kept and new
# alike, but nothing that git ignores (builds, node_modules), copied to DEST.
set -euo pipefail
source=$1 dest=$2
rm -rf "$dest"
mkdir -p "$dest"
# shellcheck disable=SC2016 # the inner shell's own arguments
git -C "$source" ls-files --cached --others --exclude-standard -z |
    (cd "$source" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    (cd "$source" && xargs -0 cp --parents --no-dereference --preserve=mode -t "$dest")
