#!/bin/bash
# Run by scripts/package-test inside the test root as an ordinary user: harvests with the installed
# programs and writes one "ok:" or "FAIL:" line per check to /tmp/as-user.out.
set -u
out=/tmp/as-user.out
: >"$out"
ok() { echo "ok:   $*" >>"$out"; }
bad() { echo "FAIL: $*" >>"$out"; }
check() { local what=$1; shift; if "$@"; then ok "$what"; else bad "$what"; fi; }

cd "$HOME"
export LANG=C.UTF-8 XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share TMPDIR=$HOME/tmp
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" "$HOME/文档"
echo 'XDG_DOCUMENTS_DIR="$HOME/文档"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
exports="$HOME/文档/导出表格"

tarvolin-demo-site --port 0 >site.out 2>&1 &
site=$!
trap 'kill $site 2>/dev/null' EXIT
address=""
for _ in $(seq 50); do
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*' site.out | head -1)
  [ -n "$address" ] && break
  sleep 0.1
done
check "the installed demo site serves on 127.0.0.1" test -n "$address"
export TARVOLIN_SITE=$address TARVOLIN_RELEASE_URL=$address/release.html

if [ "${HAS_CLI:-0}" = 1 ]; then
  timeout 120 tarvolin-cli search 'abc@pages=2' >rows.txt 2>cli.err
  check "tarvolin-cli search ends well" test $? -eq 0
  check "tarvolin-cli search harvests rows" test -s rows.txt
  [ -s rows.txt ] || sed 's/^/    cli: /' cli.err >>"$out"
fi

# The window under a virtual display, driven by its controls' places (no window manager, so the
# window sits where it asks to be).
cat >window.sh <<'WINDOW'
set -u
out=/tmp/as-user.out
ok() { echo "ok:   $*" >>"$out"; }
bad() { echo "FAIL: $*" >>"$out"; }
QT_QPA_PLATFORM=xcb tarvolin >window.log 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --name 'Tarvolin1\.3' | head -1)
if [ -z "$window" ]; then bad "the window starts under Xvfb"; sed 's/^/    window: /' window.log >>"$out"; exit 0; fi
ok "the window starts under Xvfb"
sleep 1
if grep -q "/usr/lib/$MULTIARCH/tarvolin/hrttp.dll" /proc/$pid/maps; then
  ok "the window loaded its skin engine from the package's library folder"
else
  bad "the window loaded its skin engine from the package's library folder"
fi
# The skin file lives in a folder of the user's own, never straight in a folder others share.
skin_folder="$TMPDIR/tarvolin-$(id -u)"
[ -n "${XDG_RUNTIME_DIR:-}" ] && [ -s "$XDG_RUNTIME_DIR/tarvolin/1.she" ] && skin_folder=$XDG_RUNTIME_DIR/tarvolin
check "the skin file is in a private folder of the user's" \
  test -s "$skin_folder/1.she" -a "$(stat -c '%U %a' "$skin_folder")" = "$(id -un) 700"
check "no skin file in the shared temporary folder" test ! -e "$TMPDIR/1.she"
check "no skin file straight in the runtime folder" test ! -e "${XDG_RUNTIME_DIR:-/nonexistent}/1.she"
[ -d "$HOME/文档/导出表格" ] && ok "the window made its export folder in the documents folder" ||
  bad "the window made its export folder in the documents folder"
# Keyword, auto-export after every page (the third item, "1"), Start.
xdotool mousemove --window "$window" 80 22 click 1
xdotool type --delay 30 'abc@pages=2'
xdotool mousemove --window "$window" 180 10 click 1
sleep 1
xdotool key Down Down Return
sleep 0.5
xdotool mousemove --window "$window" 271 22 click 1
for _ in $(seq 120); do
  ls "$HOME/文档/导出表格"/*.xlsx >/dev/null 2>&1 && break
  sleep 0.5
done
file=$(ls "$HOME/文档/导出表格"/*.xlsx 2>/dev/null | head -1)
if [ -n "$file" ] && [ "$(head -c 2 "$file")" = PK ]; then
  ok "a batch export landed in the documents folder: $(basename "$file")"
else
  bad "a batch export landed in the documents folder"
  sed 's/^/    window: /' window.log >>"$out"
fi
kill $pid
wait $pid 2>/dev/null
exit 0
WINDOW
timeout 180 xvfb-run -a -s "-screen 0 1024x768x24" bash window.sh
check "the window session ended in time" test $? -eq 0
echo "done" >>"$out"
