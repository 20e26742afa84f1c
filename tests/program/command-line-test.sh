#!/usr/bin/env bash
# `ondrel --help` and `--version` print and exit 0 with no display at all; a
# wrong command line prints the usage to standard error and exits 2 before
# any window opens.
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# No display, no platform plugin chosen: the window system must not be reached.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$out" 2>"$err"; }

while IFS='|' read -r words status stream expected; do
    read -ra args <<<"$words"
    run "${args[@]}"
    got=$?
    [[ $got -eq $status ]] || fail "ondrel $words: exit status $got, expected $status ($(cat "$err"))"
    file=$out
    [[ $stream == stderr ]] && file=$err
    grep -qF -- "$expected" "$file" || fail "ondrel $words: $stream lacks \"$expected\": $(cat "$file")"
    if [[ $stream == stderr ]]; then
        [[ ! -s $out ]] || fail "ondrel $words: printed to standard output: $(cat "$out")"
    fi
    echo "ok: ondrel $words -> $status"
done <<'TABLE'
--help|0|stdout|Usage: 
--version|0|stdout|Ondrel 1.0
-platform offscreen --version|0|stdout|Ondrel 1.0
a.lif --help|0|stdout|Usage: 
a.lif b.lif|2|stderr|only one pattern file can be loaded
--bogus|2|stderr|unknown option --bogus
a.lif -x|2|stderr|Usage: 
TABLE

# Output that cannot be written is a failure, said on standard error.
for words in --help --version; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" $words >/dev/full 2>"$err"
    got=$?
    [[ $got -ne 0 ]] || fail "ondrel $words >/dev/full: exit status 0"
    grep -qF "cannot write to standard output" "$err" || fail "ondrel $words >/dev/full: $(cat "$err")"
    echo "ok: ondrel $words >/dev/full -> $got"
done
echo "1 passed, 0 failed"
