#!/usr/bin/env bash
# Checks the Debian package as a user gets it: its control fields and files, then the program
# unpacked into an empty folder and run from there with a fresh home: --version, --render of the
# shipped sample without a display, and the editor under Xvfb saving with F3. Nothing may be
# written below the unpacked /usr.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(ls build-pkg/velmur_*.deb)
work=$(mktemp -d)
trap 'kill "${editor:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "package check FAILED: $*" >&2; exit 1; }

echo "-- $deb"
dpkg-deb -f "$deb" Package Version Architecture Section Maintainer Depends
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libglfw3 libopengl0 liblodepng libstb0 libtinygltf2d fonts-dejavu-core libegl1 libegl-mesa0 libgl1 libgl1-mesa-dri; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed"
done
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/velmur-addshape ./usr/share/velmur/config.def \
    ./usr/share/velmur/sample-house.sav ./usr/share/velmur/Shaders/lighting.glsl \
    ./usr/share/applications/velmur.desktop ./usr/share/mime/packages/velmur.xml \
    ./usr/share/man/man1/velmur-addshape.1 ./usr/share/icons/hicolor/256x256/apps/velmur.png; do
    grep -qx -- "$file" <<<"$listing" || fail "the package lacks $file"
done

root=$work/root home=$work/home
mkdir -p "$root" "$home"
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/velmur-addshape
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
as_user() { env -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CONFIG_HOME HOME="$home" "$@"; }

version=$(as_user "$program" --version)
[ "$version" = "velmur-addshape $(dpkg-deb -f "$deb" Version)" ] || fail "--version said: $version"
echo "$version"

as_user env -u DISPLAY -u WAYLAND_DISPLAY "$program" --render "$root/usr/share/velmur/sample-house.sav" \
    "$work/house.png" --size 320x200
[ -s "$work/house.png" ] || fail "--render wrote no picture"

# The editor in a virtual display: F3 saves the default building into the user's folder.
save=$home/.local/share/velmur/SaveTest.sav
cat >"$work/editor.sh" <<'SCRIPT'
set -euo pipefail
"$PROGRAM" >"$WORK/console.txt" 2>&1 &
editor=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --pid "$editor" --name "Test Add Shape" | head -n 1)
timeout 120 bash -c 'until grep -qs "world initialized" "$0"/.local/state/velmur/*.log; do sleep 0.2; done' "$HOME"
xdotool windowfocus --sync "$window" key F3
timeout 60 bash -c 'until [ -s "$0" ]; do sleep 0.2; done' "$SAVE"
kill -TERM "$editor"
wait "$editor"
SCRIPT
as_user PROGRAM="$program" WORK="$work" SAVE="$save" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$work/editor.sh" ||
    { cat "$work/console.txt" >&2 || true; fail "the editor did not save with F3"; }
head -n 1 "$save" | grep -qx ObjectBuilt || fail "$save is not a building"
ls "$home"/.local/state/velmur/*.log >/dev/null || fail "no log in ~/.local/state/velmur/"
after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "files changed below the unpacked root: $(diff <(echo "$before") <(echo "$after") || true)"
echo "-- the unpacked program ran, saved to $save and wrote nothing below its prefix"
