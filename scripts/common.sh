# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run, scripts/test, scripts/bench and scripts/package:
# install what is missing, then configure and build into build/ (or
# QUORVALE_BUILD; only QUORVALE_TARGET when set). Quiet when nothing changed.

QUORVALE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORVALE_BUILD=${QUORVALE_BUILD:-$QUORVALE_ROOT/build}

# Debian 12 packages, in groups the scripts ask for by name.
# build: what building and running the programs need (compiler and build
# tools, Qt 6, libsodium, libX11, xxHash; Xvfb for a machine without a display; fonts).
QUORVALE_PACKAGES_build=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libsodium-dev libx11-dev
    libxxhash-dev # the fingerprints of a shown file's blocks (its header only)
    xvfb xauth fonts-dejavu-core fonts-liberation
)
# package: cpack's Debian package, with `file` for dpkg-shlibdeps.
QUORVALE_PACKAGES_package=(dpkg-dev file)
# test: what the tests add (xdotool, ImageMagick, poppler; the desktop-file,
# MIME, man page and Debian package checks, lintian among them; clang and its
# libFuzzer runtime for the fuzzers; minisign for the signature interoperation
# tests; the accessibility bus, a session bus and Python's AT-SPI bindings for
# the real window's screen reader check).
QUORVALE_PACKAGES_test=(
    clang libclang-rt-14-dev
    xdotool xclip imagemagick librsvg2-bin poppler-utils minisign
    qt6-gtk-platformtheme # a dark palette (GTK's Adwaita dark) for the real window's screenshots
    at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
    desktop-file-utils libxml2-utils shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
    "${QUORVALE_PACKAGES_package[@]}" lintian
)
# bench: Google Benchmark, and xdotool for the real window's timings.
QUORVALE_PACKAGES_bench=(libbenchmark-dev xdotool)

# quorvale_install_packages GROUP...: installs what the groups above hold and
# the machine lacks (build, package, test, bench).
quorvale_install_packages() {
    local group wanted=()
    for group in "$@"; do
        declare -p "QUORVALE_PACKAGES_$group" >/dev/null 2>&1 || { echo "no package group $group" >&2; exit 2; }
        local -n list=QUORVALE_PACKAGES_$group
        wanted+=("${list[@]}")
        unset -n list
    done
    local missing=()
    local pkg
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            cat >&2 <<MSG
These Debian packages are missing: ${missing[*]}
Install them as root, then run this script again:
  apt-get install ${missing[*]}
MSG
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # Through env: sudo would drop a variable set in front of it.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        "${missing[@]}" >/dev/null
}

# quorvale_build [-DOPTION=VALUE...]: configures (once, or again when options
# are given) and builds.
quorvale_build() {
    if [ ! -f "$QUORVALE_BUILD/build.ninja" ]; then
        echo "Configuring and building in $QUORVALE_BUILD (the first time takes a few minutes)"
        cmake -S "$QUORVALE_ROOT" -B "$QUORVALE_BUILD" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    elif [ $# -gt 0 ]; then
        cmake -S "$QUORVALE_ROOT" -B "$QUORVALE_BUILD" "$@" >/dev/null
    fi
    local log=$QUORVALE_BUILD/build.log
    if ! cmake --build "$QUORVALE_BUILD" ${QUORVALE_TARGET:+--target "$QUORVALE_TARGET"} >"$log" 2>&1; then
        cat "$log" >&2
        echo "The build failed; the whole log is in $log" >&2
        return 1
    fi
}
