#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package with cpack, checks it with lintian (no error, no
# warning, none of the hardening and stripping notes), unpacks it and runs
# both programs from it, where there is no display.
#   package.sh BUILD_DIR VERSION
set -euo pipefail

build=$1 version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quorvale_"$version"*.deb)
[ -f "$deb" ] || fail "no .deb in $work/out"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6widgets6 libsodium23 qt6-qpa-plugins; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

# Lintian's exit status covers errors and warnings; the notes below were
# fixed once and must stay fixed. Running as root only earns a remark.
lintian --fail-on error,warning --display-info --info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
# Hardening as the build was configured: a sanitizer build has no FORTIFY.
setting() { sed -n "s/^$1:BOOL=//p" "$build/CMakeCache.txt" | tr '[:lower:]' '[:upper:]'; }
notes=binary-has-unneeded-section
if [[ "$(setting QUORVALE_HARDENING)" =~ ^(ON|1|TRUE|YES)$ ]]; then
    fortify='|fortify-functions'
    [[ "$(setting QUORVALE_SANITIZE)" =~ ^(ON|1|TRUE|YES)$ ]] && fortify=
    notes+="|hardening-no-(bindnow|pie|relro$fortify)"
fi
if grep -E "^I: .*($notes)" "$work/lintian.log"; then
    fail "lintian: the programs lost a hardening flag or kept a section stripping removes"
fi

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/quorvale usr/bin/quorvale-admin usr/share/applications/quorvale.desktop \
    usr/share/mime/packages/quorvale.xml usr/share/man/man1/quorvale.1.gz \
    usr/share/doc/quorvale/copyright usr/share/doc/quorvale/changelog.gz; do
    [ -e "$work/root/$file" ] || fail "$file is not in the package"
done
entry=$(zcat "$work/root/usr/share/doc/quorvale/changelog.gz" | head -n 1)
[[ "$entry" == "quorvale ($version) "* ]] || fail "the changelog's latest entry is not $version: $entry"

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
out=$("$work/root/usr/bin/quorvale-admin" --version) || fail "quorvale-admin --version"
[ "$out" = "quorvale-admin $version" ] || fail "quorvale-admin --version says '$out'"
out=$("$work/root/usr/bin/quorvale" --version) || fail "quorvale --version"
[ "$out" = "quorvale $version" ] || fail "quorvale --version says '$out'"
echo "PASS: $(basename "$deb"), Depends: $depends"
