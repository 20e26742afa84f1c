#!/usr/bin/env bash
# Ondrel's RLE runs the same in Debian's bgolly, the command-line runner of
# the leading desktop Life program: a soup filling the universe, copied out
# as RLE, run 1,000 generations by bgolly, reaches the same cells as
# Ondrel's own 1,000 generations, on the torus and on the open universe's
# plane, for Conway's rule, outer-totalistic ones and isotropic ones, and
# for a B0 rule on the torus (bgolly writes such a rule's odd generations
# with every cell turned over, and its even ones as they are: 1,000 is even;
# on a bounded plane bgolly's cells beyond the edge take part in that
# turning over, while the open universe's frame stays dead, so B0 rules are
# not compared there). The last rule, B0 and every count split by its
# letters, is written with each count's letters in the order bgolly writes
# them back.
#   bgolly-check.sh ONDREL [BGOLLY]
# The cells are compared in Ondrel's own format (one "x,y" line a live cell),
# each result read back by Ondrel. bgolly writes no position, so Ondrel
# centres its box: the peer's cells are moved so that their box starts where
# Ondrel's does, and must then be the same cells. The soup fills the whole
# grid, so both start from the same place; on the open universe's plane a
# cell misplaced at the start would change what the edges do.
set -uo pipefail
program=$1
bgolly=${2:-bgolly}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" 2>"$work/err" || fail "ondrel $*: $(cat "$work/err")"; }

# A soup of half the cells, the same at every run (a fixed seed).
awk 'BEGIN { srand(7); for (x = 0; x < 181; x++) for (y = 0; y < 181; y++) if (rand() < 0.5) printf "%d,%d\r\n", x, y }' \
    >"$work/soup.lif"

# The cells of a file of records, moved so that their box starts at 0,0, sorted.
fromCorner() {
    tr -d '\r' <"$1" | awk -F, '{ x[NR] = $1; y[NR] = $2; if (NR == 1 || $1 < mx) mx = $1; if (NR == 1 || $2 < my) my = $2 }
        END { for (i = 1; i <= NR; i++) print x[i] - mx "," y[i] - my }' | sort
}

checked=0
for rule in B3/S23 B36/S23 B3678/S34678 B2/S B3/S012345678 B3/S12345 B2-a/S12 B3/S23-a B2ce3-ir/S1e2-k B3/S2-i34q B03/S23 \
    B01e2cik3aenqr4cijktyz5aenqr6cik7e8/S1c2aen3cijky4aenqrw5cijky6aen7c; do
    for mode in cyclic open; do
        [[ $mode == open && $rule == B0* ]] && continue
        flag=() grid=T181,181
        [[ $mode == open ]] && flag=(--open) grid=P179,179
        run --generations 0 "${flag[@]}" --rule "$rule" "$work/soup.lif" --output "$work/start.rle"
        sed -n 2p "$work/start.rle" | grep -qF ":$grid" || fail "$rule $mode: the copy names no bounds: $(sed -n 2p "$work/start.rle")"
        "$bgolly" -q -q -m 1000 -o "$work/peer.rle" "$work/start.rle" >/dev/null 2>&1 || fail "bgolly refused $rule $mode"
        grep -m1 '^x' "$work/peer.rle" | grep -qF "rule = $rule:$grid" || fail "$rule $mode: bgolly ran $(grep -m1 '^x' "$work/peer.rle")"
        run --generations 0 "${flag[@]}" "$work/peer.rle" --output "$work/peer.lif"
        run --generations 1000 "${flag[@]}" --rule "$rule" "$work/soup.lif" --output "$work/own.lif"
        [[ -s $work/own.lif ]] || fail "$rule $mode: nothing is left after 1000 generations; another soup is needed"
        cmp -s <(fromCorner "$work/peer.lif") <(fromCorner "$work/own.lif") ||
            fail "$rule $mode: bgolly and Ondrel differ after 1000 generations ($(wc -l <"$work/peer.lif") and $(wc -l <"$work/own.lif") cells)"
        echo "ok: $rule $mode, $(wc -l <"$work/own.lif") cells alike"
        checked=$((checked + 1))
    done
done
echo "$checked runs alike"
