#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop reads
# from it: the desktop entry, the MIME type (against the freedesktop database,
# which calls *.uni audio/x-mod), the icons and the man pages.
#   install.sh BUILD_DIR
set -euo pipefail

build=$1
for tool in desktop-file-validate xmllint update-mime-database xdg-mime mimetype man; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/quorvale bin/quorvale-admin share/applications/quorvale.desktop \
    share/mime/packages/quorvale.xml share/icons/hicolor/16x16/apps/quorvale.png \
    share/icons/hicolor/32x32/apps/quorvale.png share/icons/hicolor/scalable/apps/quorvale.svg \
    share/man/man1/quorvale.1.gz share/man/man1/quorvale-admin.1.gz \
    share/doc/quorvale/copyright share/doc/quorvale/changelog.gz; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/quorvale" ] && [ -x "$prefix/bin/quorvale-admin" ] || fail "the programs are not executable"

desktop-file-validate "$prefix/share/applications/quorvale.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=quorvale %f' "$prefix/share/applications/quorvale.desktop" || fail "Exec is not 'quorvale %f'"
grep -qx 'MimeType=application/x-quorvale-document;' "$prefix/share/applications/quorvale.desktop" \
    || fail "the desktop entry does not name the document type"
xmllint --noout "$prefix/share/mime/packages/quorvale.xml" || fail "xmllint"

for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man $page"
    [ -z "$warnings" ] || fail "man $page: $warnings"
    zcat "$page" | grep -q '@VERSION@' && fail "$page: the version is not filled in"
done

printf '\xff\xfe0\x009\x00' > "$work/backup-job.uni"
: > "$work/empty.uni"
export XDG_DATA_HOME=$work/home
mkdir -p "$XDG_DATA_HOME"

# The installed type by itself: its glob and its comment.
update-mime-database "$prefix/share/mime"
for file in backup-job.uni empty.uni; do
    type=$(XDG_DATA_DIRS=$prefix/share xdg-mime query filetype "$work/$file")
    [ "$type" = application/x-quorvale-document ] || fail "$file is $type"
done
comment=$(XDG_DATA_DIRS=$prefix/share mimetype --brief --describe "$work/backup-job.uni")
[ "$comment" = "Quorvale document" ] || fail "the type is described as '$comment'"

# Beside the freedesktop database, in one database as a distribution merges
# them: the glob's weight decides *.uni.
system=/usr/share/mime/packages/freedesktop.org.xml
if [ -f "$system" ]; then
    mkdir -p "$work/merged/mime/packages"
    cp "$system" "$prefix/share/mime/packages/quorvale.xml" "$work/merged/mime/packages/"
    update-mime-database "$work/merged/mime"
    type=$(XDG_DATA_DIRS=$work/merged xdg-mime query filetype "$work/backup-job.uni")
    [ "$type" = application/x-quorvale-document ] || fail "beside the freedesktop types, *.uni is $type"
fi
echo "PASS: installed into a prefix; desktop entry, MIME type, icons and man pages check out"
