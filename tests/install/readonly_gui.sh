#!/usr/bin/env bash
# The installed desktop program started from a program folder it cannot write, under Xvfb with a
# window manager: no installation question, the main window opens with the project from
# $XDG_DATA_HOME/veldrin/, and closing it writes the settings to $XDG_CONFIG_HOME/veldrin/veldrin.ini.
# As root it runs as user nobody. Usage: readonly_gui.sh <build-dir> <source-dir>
set -euo pipefail
fail() { echo "FEHLER: $*" >&2; exit 1; }

if [ -z "${READONLY_GUI_INSIDE:-}" ]; then
  build=$1
  work=$(mktemp -d)
  trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  chmod 755 "$work"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  chmod -R a-w "$work/prefix"
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME/Dokumente" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/veldrin" "$XDG_RUNTIME_DIR" "$work/site" "$work/tmp"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '<html><head><title>Start</title></head></html>\n' > "$work/site/index.html"
  cat > "$XDG_DATA_HOME/veldrin/Beispiel.prj.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<project><name>Beispiel</name><localpath>$work/site/</localpath><url>https://www.example.org/</url><options>
<indexfile>index.*</indexfile><checkurl>False</checkurl><createxml>True</createxml><createhtml>False</createhtml></options>
<filter><excludeempty>True</excludeempty><excludenoindex>True</excludenoindex><file><include>*.htm*</include></file></filter></project>
XML
  # The settings of a first start do not exist yet; LastProject would come from them, so the project
  # is chosen through a settings file only in the second start below.
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$work/site" "$work/tmp"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  fi
  export READONLY_GUI_INSIDE=1 WORK=$work LC_ALL=de_DE.UTF-8
  unset VELDRIN_AUTO_ANSWER QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
  before=$(ls -A "$work/prefix/bin")
  "${as_user[@]}" env TMPDIR="$work/tmp" xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" || exit 1
  [ "$(ls -A "$work/prefix/bin")" = "$before" ] || fail "Dateien im Programmordner: $(ls -A "$work/prefix/bin")"
  echo "veldrin aus schreibgeschütztem Ordner: bestanden"
  exit 0
fi

# Inside the X server, as the user.
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# A window mapped while the window manager is still starting may stay unmanaged and hidden.
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
ini=$XDG_CONFIG_HOME/veldrin/veldrin.ini

start_and_close() {  # $1: the window title to wait for
  local log=$WORK/tmp/dialogs-$RANDOM.log id=
  VELDRIN_DIALOG_LOG=$log "$WORK/prefix/bin/veldrin" >"$WORK/tmp/app.log" 2>&1 &
  local pid=$!
  for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || fail "Programm beendet: $(cat "$WORK/tmp/app.log")"
    id=$(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    [ -s "$log" ] && fail "Frage beim Start: $(cat "$log")"
    sleep 0.1
  done
  [ -n "$id" ] || fail "kein Hauptfenster \"$1\": $(xwininfo -root -tree | grep -i veldrin)"
  sleep 0.5
  [ ! -s "$log" ] || fail "Frage beim Start: $(cat "$log")"
  # Alt+F4 through the window manager, as a person closes the window.
  id=$(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n1 || true)
  # The key goes to the active window: under load the activation may take a few tries.
  for _ in $(seq 100); do
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
    [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] && break
    sleep 0.1
  done
  [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] || fail "Hauptfenster \"$1\" wird nicht aktiv"
  xdotool key alt+F4
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    local windows active
    windows=$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | while read -r w; do
      printf '%s "%s"; ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"; done)
    active=$(xdotool getactivewindow 2>/dev/null || true)
    kill "$pid"
    fail "Programm endet nicht nach Alt+F4 (Fenster: $windows aktiv: $active; Dialoge: $(cat "$log" 2>/dev/null))"
  fi
  wait "$pid" || fail "Exit-Code $?: $(cat "$WORK/tmp/app.log")"
}

# 1. First start: no question, the main window, settings written to the user's config folder.
start_and_close "kein Projekt - Veldrin"
[ -f "$ini" ] || fail "keine Einstellungen in $ini"

# 2. The project list comes from the data folder: the last project opens again.
sed -i 's/^LastProject=.*/LastProject=Beispiel/' "$ini"
grep -q '^LastProject=Beispiel' "$ini" || printf '[Options]\nLastProject=Beispiel\n' >> "$ini"
start_and_close "Beispiel - Veldrin"
grep -q '^LastProject=Beispiel' "$ini" || fail "LastProject nicht geschrieben: $(cat "$ini")"
