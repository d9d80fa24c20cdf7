#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# When the X server goes away, the program ends without closing its window; the window's new place
# and size are in veldrin.ini all the same, and the file is whole.
# Usage: x_server_gone.sh <bin-dir> <source-dir>
set -euo pipefail
bin_dir=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt (scripts/install-deps)" >&2; exit 1; }
done
source "$(dirname "$0")/lib/desktop-program.sh"

export HOME=$work/home
mkdir -p "$HOME"

# An X server of this test's own, so that the test can end it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
helper_pids+=("$xvfb_pid")
for _ in $(seq 1 600); do
  grep -q '^[0-9]*$' "$work/display" 2>/dev/null && [ "$(wc -l <"$work/display")" -ge 1 ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb startet nicht: $(cat "$work/xvfb.log")"
  sleep 0.1
done
export DISPLAY=:$(head -n1 "$work/display")

printf '[Options]\r\nEnhancedOptions=0\r\n[Form]\r\nLeft=100\r\nTop=80\r\nWidth=820\r\nHeight=560\r\nWindowState=0\r\n' \
  > "$work/veldrin.ini"
form_value() { sed -n "s/^$1=\([-0-9]*\)\r\?$/\1/p" "$work/veldrin.ini"; }
placement() { echo "$(form_value Left) $(form_value Top) $(form_value Width) $(form_value Height)"; }

start_program
window=$(wait_window " - Veldrin")
# Without a window manager the window goes exactly where it is asked to.
xdotool windowmove --sync "$window" 300 200
xdotool windowsize --sync "$window" 700 500
for _ in $(seq 1 600); do
  [ "$(placement)" = "300 200 700 500" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "Programm beendet"
  sleep 0.1
done
[ "$(placement)" = "300 200 700 500" ] || fail "neuer Platz nicht gespeichert: $(placement)"

kill "$xvfb_pid"
for _ in $(seq 1 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Programm läuft ohne X-Server weiter"
wait "$app_pid" || true
app_pid=
[ "$(placement)" = "300 200 700 500" ] || fail "Platz nach dem Ende des X-Servers: $(placement)"
grep -q '^EnhancedOptions=0' "$work/veldrin.ini" || fail "Einstellungen beschädigt"
leftovers=$(ls -A "$work" | grep '^veldrin\.ini.' || true)
[ -z "$leftovers" ] || fail "temporäre Dateien: $leftovers"
echo "Ende-zu-Ende-Test: Einstellungen ohne X-Server bestanden."
