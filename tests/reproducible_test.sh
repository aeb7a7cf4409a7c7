#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# reproducible_test.sh deb|zip|web SOURCE_DIR WORK_DIR [FREEGLUT_PREFIX]
# Builds an artefact twice from the same tree, as users get it: the Debian source and binary
# packages (deb), the Windows zip (zip) or the browser's page (web). The second build is made
# elsewhere and otherwise: in another folder, with umask 002, in the time zone of UTC+14, in
# French, with the clock a year and more ahead, with no SOURCE_DATE_EPOCH, and where root can
# arrange it, as another user on a host of another name. Their sha256 must be the same; where
# they differ, diffoscope's first lines say how. Both builds are made in a folder of their own
# under TMPDIR, with all they read copied there, as that other user may not enter the checkout
# (a home of mode 700).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# One build, in DIR, of the copy of the tree there.
build() {
    local artefact=$1 dir=$2 freeglut=${3:-}
    cd "$dir/hello-glut"
    case $artefact in
    deb)
        dpkg-buildpackage -us -uc
        ;;
    zip)
        cmake --preset windows -DHELLO_GLUT_FREEGLUT="$freeglut" -DHELLO_GLUT_TESTS="$dir/none"
        cmake --build --preset windows
        (cd build-windows && cpack -G ZIP -B "$dir/zip")
        ;;
    web)
        export EM_FROZEN_CACHE=1 # Emscripten's libraries, as the first web build made them
        cmake --preset web
        cmake --build --preset web
        ;;
    esac
}

if [[ $1 == --build ]]; then
    shift
    build "$@"
    exit
fi

artefact=$1 source=$(cd "$2" && pwd) work=$3 freeglut=${4:-}
. "$source/tests/support/needs.sh"
declare -A task=([deb]=package [zip]=windows [web]=web)
needs "${task[$artefact]}" faketime diffoscope localedef
case $artefact in
    deb) made=(hello-glut_*.dsc hello-glut_*.tar.xz hello-glut_*.deb hello-glut-dbgsym_*.deb) ;;
    zip) made=(zip/hello-glut-*-win64.zip) ;;
    web) made=(hello-glut/build-web/site/index.html hello-glut/build-web/site/index.html.csp) ;;
    *) echo "reproducible_test.sh: deb, zip or web, not '$artefact'" >&2; exit 2 ;;
esac
rm -rf "$work"
mkdir -p "$work"
elsewhere=$(mktemp -d "${TMPDIR:-/tmp}/hello-glut-reproducible.XXXXXX")
trap 'rm -rf "$elsewhere"' EXIT
chmod 755 "$elsewhere"
# Both under TMPDIR: dpkg's -ffile-prefix-map, which keeps the build's folder out of the
# binaries, is a compiler flag, and a folder with a space in its name cannot be one.
first=$elsewhere/first second=$elsewhere/then/somewhere/else
"$here/copy_tree.sh" "$source" "$first/hello-glut"
"$here/copy_tree.sh" "$source" "$second/hello-glut"
# What both builds take from outside the tree: the browser build's minifier, as setup installed
# it, and the Windows build's freeglut.
if [[ $artefact == web ]]; then
    cp -a "$source/web/node_modules" "$elsewhere/node_modules"
    ln -s "$elsewhere/node_modules" "$first/hello-glut/web/node_modules"
    ln -s "$elsewhere/node_modules" "$second/hello-glut/web/node_modules"
fi
if [[ -n $freeglut ]]; then
    cp -a "$freeglut" "$elsewhere/freeglut"
    freeglut=$elsewhere/freeglut
fi

# The second build's language, made here, as the machine may have no French of its own.
locales=$elsewhere/locales
mkdir -p "$locales"
localedef -i fr_FR -f UTF-8 "$locales/fr_FR.UTF-8"

echo "first build, in $first"
"$first/hello-glut/tests/reproducible_test.sh" --build "$artefact" "$first" "$freeglut" \
    >"$work/first.log" 2>&1 ||
    { tail -30 "$work/first.log"; echo "FAIL: the first build failed"; exit 1; }

varied=(env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8
        LOCPATH="$locales" faketime -f +400d bash -c 'umask 002 && exec "$@"' build)
as=""
if [[ $EUID -eq 0 ]]; then
    mkdir -p "$elsewhere/home"
    chown -R nobody:nogroup "$second" "$locales" "$elsewhere/home"
    varied=(unshare --uts sh -c 'hostname another-builder && exec "$@"' build
            setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$elsewhere/home"
            "${varied[@]}")
    as=", as nobody on another-builder"
fi
echo "second build, in $second, umask 002, TZ=Pacific/Kiritimati, fr_FR.UTF-8, a year on$as"
"${varied[@]}" "$second/hello-glut/tests/reproducible_test.sh" --build "$artefact" "$second" \
    "$freeglut" >"$work/second.log" 2>&1 ||
    { tail -30 "$work/second.log"; echo "FAIL: the second build failed"; exit 1; }

same=true
for pattern in "${made[@]}"; do
    # shellcheck disable=SC2086 # the patterns are globs
    a=$(cd "$first" && ls $pattern) b=$(cd "$second" && ls $pattern)
    mapfile -t sums < <(sha256sum "$first/$a" "$second/$b" | awk '{print $1}')
    printf '%s\n  %s\n  %s\n' "$a" "${sums[@]}"
    if [[ ${sums[0]} != "${sums[1]}" ]]; then
        same=false
        diffoscope --text - "$first/$a" "$second/$b" 2>&1 | head -40 || true
    fi
done
$same || { echo "FAIL: the two builds differ"; exit 1; }
echo "the same, bit for bit"
