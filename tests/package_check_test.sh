#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package_check_test.sh CHECK OUT_DIR [ARCH]: the Debian packages that package_build_test.sh built
# in OUT_DIR, and what they install, pass the checks a distribution makes.
#   lintian    lintian -I --pedantic says nothing about the source and binary packages
#   appstream  appstreamcli validate --pedantic: no error and no warning
#   manpage    mandoc's lint finds nothing in the manual page
#   hardening  the packaged program is stripped and built as Debian hardens its own
set -euo pipefail
check=$1 out=$2 arch=${3:-$(dpkg --print-architecture)} source=$(cd "$(dirname "$0")/.." && pwd)
. "$source/tests/support/needs.sh"
case $check in
lintian) needs package lintian ;;
appstream) needs package appstreamcli ;;
manpage) needs package mandoc ;;
hardening) needs package hardening-check file ;;
esac
app_id=invalid.hello_glut.hello_glut
deb=$(ls "$out"/src/hello-glut_*_"$arch".deb)
changes=$(ls "$out"/src/hello-glut_*_"$arch".changes)
fail() { echo "FAIL: $*"; exit 1; }
# The release, as debian/changelog gives it, that the manual page and the metadata describe.
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
read -r _ day month year _ <<<"$(dpkg-parsechangelog -l "$source/debian/changelog" -S Date)"
date=$(date -d "$day $month $year" +%F) # the day as written, whatever its time zone
# Unpacks the package into a folder of its own, gone at exit, and names it in $unpacked.
unpack() {
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked" "${readable:-}"' EXIT
    dpkg-deb -x "$deb" "$unpacked"
}

# AppStream 1.0 (Debian 13) warns that there is no homepage, and there is none yet to name.
# Older versions have no such check, and refuse to hear of it.
homepage_override=()
if appstreamcli validate --help 2>&1 | grep -q -- --override &&
    [[ $(appstreamcli --version | grep -oE '[0-9]+' | head -1) -ge 1 ]]; then
    homepage_override=(--override=url-homepage-missing=info)
fi

case $check in
lintian)
    # Lintian misreads a path beyond ASCII, so it is given a copy of the packages in a folder of
    # its own.
    readable=$(mktemp -d)
    trap 'rm -rf "$readable" "${unpacked:-}"' EXIT
    cp "$out"/src/hello-glut[_-]* "$readable/"
    report=$(lintian -I --pedantic "$readable/${changes##*/}" 2>&1 |
        grep -v 'running with root privileges' || true)
    echo "lintian $(lintian --version | grep -oE '[0-9.]+' | head -1) on $(basename "$changes"):"
    echo "${report:-(nothing)}"
    # Lintian 2.122 (Debian 13) runs the AppStream validator itself, with no way to tell it the
    # homepage is knowingly absent; that one warning stands only when the validator, told so,
    # finds nothing else.
    if [[ ${#homepage_override[@]} -gt 0 ]]; then
        unpack
        if appstreamcli validate-tree --pedantic --no-net "${homepage_override[@]}" "$unpacked" \
            >/dev/null; then
            report=$(grep -v '^W: hello-glut: appstream-metadata-validation-failed ' <<<"$report" ||
                true)
        fi
    fi
    # Debian 12's lintian knows no policy newer than its own 4.6.2, which the package, made for
    # unstable, follows no more.
    report=$(grep -v '^W: hello-glut source: newer-standards-version .* (current is 4\.6\.2)$' <<<"$report" ||
        true)
    [[ -z $report ]] || fail "lintian has something to say"
    ;;
appstream)
    unpack
    metainfo=$unpacked/usr/share/metainfo/$app_id.metainfo.xml
    report=$(appstreamcli validate --pedantic --no-net "${homepage_override[@]}" "$metainfo" 2>&1) ||
        { echo "$report"; fail "appstreamcli rejects it"; }
    echo "$report"
    ! grep -qE '^[EW]:' <<<"$report" || fail "appstreamcli warns"
    # What a software centre needs that the validator only hints at.
    [[ -f $unpacked/usr/share/applications/$app_id.desktop ]] || fail "no desktop entry named after the id"
    for element in "<id>$app_id</id>" '<project_license>MIT</project_license>' '<description>' \
        "<release version=\"$version\" date=\"$date\"/>" \
        '<content_rating type="oars-1.1"' "<launchable type=\"desktop-id\">$app_id.desktop<"; do
        grep -qF "$element" "$metainfo" || fail "the metadata lacks $element"
    done
    ;;
manpage)
    unpack
    manual=$unpacked/usr/share/man/man1/hello-glut.1.gz
    mandoc -T lint -W all "$manual" || fail "mandoc's lint"
    zgrep -qxF ".TH HELLO-GLUT 1 $date \"hello-glut $version\" \"User Commands\"" "$manual" ||
        fail "the manual page is not of $version, $date"
    page=$(mandoc -T utf8 "$manual" | col -b)
    for part in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT 'EXIT STATUS'; do
        grep -q "^$part" <<<"$page" || fail "no $part section"
    done
    for option in -display -geometry -direct -indirect -gldebug -sync -iconic; do
        grep -qE "^ +$option( |$)" <<<"$page" || fail "the option $option is not described"
    done
    echo "manual page: clean, with every section and option"
    ;;
hardening)
    unpack
    program=$unpacked/usr/bin/hello-glut
    report=$(hardening-check "$program" 2>&1 | grep -v "running with root" || true)
    echo "$report"
    for item in 'Position Independent Executable' 'Read-only relocations' 'Immediate binding'; do
        grep -q "^ $item: yes" <<<"$report" || fail "$item is not yes"
    done
    file "$program" | grep -q ', stripped' || fail "the program is not stripped"
    ! readelf -S "$program" | grep -qE ' \.(comment|debug_[a-z]+) ' || fail "sections left unstripped"
    # The program has no buffer, no large frame and no fortifiable call for the stack protector,
    # clash protection and FORTIFY to guard, and Debian's own start-up files carry no CET marks,
    # so hardening-check cannot see those flags in the binary: the compiler must have had them.
    "$(dirname "$0")/hardening_test.sh" "$(ls -d "$out"/src/hello-glut/obj-*)" "$arch" debian
    ;;
*)
    fail "unknown check '$check'"
    ;;
esac
