#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's stored normal place and size stay put over restarts under a window manager that
# draws frames (openbox), also when the window is closed maximised and started maximised again.
# Usage: window_placement.sh <bin-dir> <source-dir>
set -euo pipefail
bin_dir=$1

source "$(dirname "$0")/lib/under-xvfb.sh"
under_xvfb "xdotool xprop xwininfo openbox" "$0" "$@"
source "$(dirname "$0")/lib/desktop-program.sh"

export HOME=$work/home
mkdir -p "$HOME"

# openbox with its usual settings and two more keys: Super+M maximises, Super+N restores. Neither toggles, so a key
# sent again while the first is still on its way does no harm.
sed 's|</keyboard>|<keybind key="W-m"><action name="Maximize"/></keybind><keybind key="W-n"><action name="Unmaximize"/></keybind></keyboard>|' \
  /etc/xdg/openbox/rc.xml > "$work/rc.xml"
openbox --sm-disable --config-file "$work/rc.xml" >"$work/wm.log" 2>&1 &
helper_pids+=("$!")
for _ in $(seq 1 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox läuft nicht"

printf '[Options]\r\nEnhancedOptions=0\r\n[Form]\r\nLeft=100\r\nTop=80\r\nWidth=820\r\nHeight=560\r\nWindowState=0\r\n' \
  > "$work/veldrin.ini"

form_value() { sed -n "s/^$1=\([-0-9]*\)\r\?$/\1/p" "$work/veldrin.ini"; }
placement() { echo "$(form_value Left) $(form_value Top) $(form_value Width) $(form_value Height)"; }

# Waits until the window manager has made the main window the active one, so that keys reach it.
wait_active() {
  for _ in $(seq 1 300); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && return 0
    xdotool windowactivate "$window" 2>/dev/null || true
    sleep 0.1
  done
  fail "Hauptfenster wird nicht aktiv"
}

# Starts the program and activates its main window.
open_program() {
  start_program
  window=$(wait_window " - Veldrin")
  wait_active
}

maximised() { xprop -id "$window" _NET_WM_STATE | grep -q "_NET_WM_STATE_MAXIMIZED_VERT"; }

toggle_maximised() {
  local want=$1 key=super+m
  [ "$want" = no ] && key=super+n
  # Generous: under load the window manager may take its time, or a key may reach it before the window is its
  # active one; the key is sent again every 3 s until the state is what is wanted.
  for attempt in $(seq 1 300); do
    if [ $((attempt % 30)) = 1 ]; then
      wait_active
      xdotool key --window "$window" "$key" 2>/dev/null || xdotool key "$key"
    fi
    if [ "$want" = yes ] && maximised; then sleep 0.5; return 0; fi
    if [ "$want" = no ] && ! maximised; then sleep 0.5; return 0; fi
    sleep 0.1
  done
  fail "Maximieren/Wiederherstellen ($want) wirkte nicht"
}

close_program() {
  wait_active
  xdotool key alt+F4
  for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" || true; app_pid=; return 0; }
    sleep 0.1
  done
  fail "Programm endet nicht nach Alt+F4"
}

# The client area's position on screen and its size, as the window manager placed it (xwininfo: xdotool
# counts the frame twice for a window inside a frame).
client_geometry() {
  xwininfo -id "$window" | awk -F: '
    /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} /Width/ {w=$2} /Height/ {h=$2}
    END {printf "%d %d %d %d\n", x, y, w, h}'
}

# Start 1: a normal window at the stored place; maximised by the user, closed maximised.
open_program
maximised && fail "Fenster startet maximiert, obwohl WindowState=0"
normal=$(client_geometry)
[ "$normal" = "100 80 820 560" ] || fail "Fenster nicht am gespeicherten Platz: $normal"
toggle_maximised yes
close_program
[ "$(form_value WindowState)" = 2 ] || fail "WindowState nach Start 1: $(form_value WindowState)"
[ "$(placement)" = "100 80 820 560" ] || fail "Platz nach Start 1: $(placement)"

# Starts 2 and 3: maximised from the settings, closed maximised: the normal place does not move.
for run in 2 3; do
  open_program
  maximised || fail "Fenster startet in Start $run nicht maximiert"
  close_program
  [ "$(form_value WindowState)" = 2 ] || fail "WindowState nach Start $run: $(form_value WindowState)"
  [ "$(placement)" = "100 80 820 560" ] || fail "Platz nach Start $run: $(placement)"
done

# Start 4: un-maximising gives the stored normal place back, title bar on screen; closed normal.
open_program
maximised || fail "Fenster startet in Start 4 nicht maximiert"
toggle_maximised no
[ "$(client_geometry)" = "100 80 820 560" ] || fail "wiederhergestellt an falscher Stelle: $(client_geometry)"
close_program
[ "$(form_value WindowState)" = 0 ] || fail "WindowState nach Start 4: $(form_value WindowState)"
[ "$(placement)" = "100 80 820 560" ] || fail "Platz nach Start 4: $(placement)"

# Start 5: at twice the scale the stored place no longer fits the screen; the window comes back on it
# with its frame, title bar included.
frame_extent() { xprop -id "$window" _NET_FRAME_EXTENTS | sed -n "s/.*= *//p" | cut -d, -f"$1" | tr -d ' '; }
QT_SCALE_FACTOR=2 open_program
read -r x y _ _ <<<"$(client_geometry)"
for _ in $(seq 1 100); do [ -n "$(frame_extent 3)" ] && break; sleep 0.1; done
left=$((x - $(frame_extent 1)))
top=$((y - $(frame_extent 3)))
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] || fail "Rahmen nach doppelter Skalierung außerhalb des Bildschirms: $left $top"
close_program
echo "Ende-zu-Ende-Test der Fensterposition bestanden."
