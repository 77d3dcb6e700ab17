# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 Quorvale developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by bench/realwindow.sh and bench/peers.sh: a private configuration
# and cached log data under build/bench-data.
#   bench_setup ADMIN          makes $work with a configuration whose key is $bench_key
#   bench_log ADMIN MIB [plain]  sets $document (log lines encrypted, about
#                              MIB MiB) and $plain (those lines, CRLF, half the
#                              size; written only when asked for)

bench_data=${QUORVALE_BENCH_DATA:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/bench-data}
bench_key=0123456789abcdefghijklmnopqrstu
bench_password=Bench-Pass7

bench_setup() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/run" "$work/config" "$work/system" "$bench_data"
    chmod 700 "$work/run"
    export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/system
    printf '%s\n' "$bench_key" > "$work/key.txt"
    printf '%s\n' "$bench_password" | "$1" init --password-stdin --hash-strength minimum \
        --key-file "$work/key.txt" --start-folder "$bench_data" >/dev/null
}

# One chunk holds a multiple of the key's length in units, so the cipher's
# phase restarts with each chunk and copies of an encrypted chunk's body are
# the encryption of the repeated lines.
bench_log() {
    local admin=$1 mib=$2 chunk=$bench_data/chunk.txt count i
    plain=$bench_data/log-${mib}M.txt document=$bench_data/log-${mib}M.uni
    [ -s "$document" ] && { [ "${3:-}" != plain ] || [ -s "$plain" ]; } && return 0
    if [ ! -s "$bench_data/chunk.uni" ]; then
        awk -v n=$((${#bench_key} * 4096)) 'BEGIN { for (i = 0; i < n; i++)
            printf "2026-12-22 %02d:%02d:%02d.%03d INFO  [worker-%d] request %07d served in %3d ms\r\n",
                int(i / 3600000) % 24, int(i / 60000) % 60, int(i / 1000) % 60, i % 1000, i % 8, i, (i * 7) % 997 }' > "$chunk"
        cat "$chunk" "$chunk" > "$work/twice.txt"
        printf '%s\n' "$bench_password" | "$admin" encrypt --password-stdin "$work/twice.txt" "$work/twice.uni"
        printf '%s\n' "$bench_password" | "$admin" encrypt --password-stdin "$chunk" "$bench_data/chunk.uni"
        { cat "$bench_data/chunk.uni"; tail -c +3 "$bench_data/chunk.uni"; } | cmp -s - "$work/twice.uni" \
            || { rm -f "$bench_data/chunk.uni"; echo "bench_log: encrypted chunks do not concatenate" >&2; return 1; }
    fi
    count=$(( (mib << 20) / $(stat -c %s "$bench_data/chunk.uni") + 1 ))
    echo "Writing $document${3:+ and $plain} ($count copies of $(wc -l < "$chunk") lines)" >&2
    if [ "${3:-}" = plain ]; then
        for ((i = 0; i < count; i++)); do cat "$chunk"; done > "$plain.part"
        mv "$plain.part" "$plain"
    fi
    [ -s "$document" ] && return 0
    { printf '\xff\xfe'; for ((i = 0; i < count; i++)); do tail -c +3 "$bench_data/chunk.uni"; done; } > "$document.part"
    mv "$document.part" "$document"
}
