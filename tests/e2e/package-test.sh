#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root as dpkg would install it,
# checks what it holds and declares, and starts the installed program.
#   package-test.sh CPACK BUILD_DIR SCRATCH_DIR
set -euo pipefail

cpack=$1 build=$2 scratch=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb in $scratch/out, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The dependencies come from the libraries the program links (dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/([^)]*)//g; s/[|,]/\n/g' <<<"$depends" | tr -d ' ')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib"
done
[[ $(dpkg-deb -f "$deb" Package) == ondrel ]] || fail "package name is not ondrel"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "wrong architecture"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

exe=$root/usr/bin/ondrel
[[ -x $exe ]] || fail "usr/bin/ondrel missing or not executable"
if readelf -d "$exe" | grep -Eq 'R(UN)?PATH'; then
    fail "the installed program still carries a run path: $(readelf -d "$exe" | grep -E 'R(UN)?PATH')"
fi
if missing=$(ldd "$exe" | grep 'not found'); then
    fail "libraries not found: $missing"
fi

desktop=$root/usr/share/applications/ondrel.desktop
[[ -f $desktop ]] || fail "usr/share/applications/ondrel.desktop missing"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Ondrel' 'Exec=ondrel' 'Icon=ondrel' \
            'Categories=Game;Simulation;'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks the line $line"
done
grep -q '^Comment=.' "$desktop" || fail "desktop entry has no Comment"

for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/ondrel.png
    [[ -f $icon ]] || fail "icon $size x $size missing"
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "icon $icon: $(file -b "$icon")"
done

# Nothing else: a file in the package that this list does not name is a mistake.
expected=$(printf '%s\n' ./usr/bin/ondrel ./usr/share/applications/ondrel.desktop \
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/ondrel.png | sort)
actual=$(cd "$root" && find . -type f | sort)
[[ $actual == "$expected" ]] || fail "unexpected package contents:
$actual"

# The installed program starts and keeps running until it is told to end.
QT_QPA_PLATFORM=offscreen "$exe" >"$scratch/run.log" 2>&1 &
pid=$!
sleep 1.5
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    cat "$scratch/run.log" >&2
    fail "the installed program ended at once (status $status)"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "the installed program started"

# On an X server it also shows its main window.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do [[ -s $scratch/display ]] && break; sleep 0.1; done
    [[ -s $scratch/display ]] || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$scratch/display")
    QT_QPA_PLATFORM=xcb "$exe" >"$scratch/run-x.log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --name '^Ondrel$' 2>/dev/null | head -n1) && [[ -n $window ]] && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n $window ]] || { cat "$scratch/run-x.log" >&2; fail "the installed program showed no window on $DISPLAY"; }
    echo "the installed program showed its window on Xvfb"
fi
echo PASS
