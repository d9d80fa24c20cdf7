#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed desktop program started from a program folder it cannot write, under Xvfb with a
# window manager: no installation question, the main window opens with the project from
# $XDG_DATA_HOME/veldrin/, and closing it writes the settings to $XDG_CONFIG_HOME/veldrin/veldrin.ini.
# The folders it makes are the user's alone; a settings folder that others may write into is refused.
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
  # -noreset: without it the X server starts anew whenever its last client goes, and a window manager
  # that connects just then (after the first xdotool call, say) finds no display and ends.
  before=$(ls -A "$work/prefix/bin")
  "${as_user[@]}" env TMPDIR="$work/tmp" xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash "$0" || exit 1
  [ "$(ls -A "$work/prefix/bin")" = "$before" ] || fail "Dateien im Programmordner: $(ls -A "$work/prefix/bin")"
  echo "veldrin aus schreibgeschütztem Ordner: bestanden"
  exit 0
fi

# Inside the X server, as the user. Every wait below is for a real condition, bounded generously:
# other programs may load the machine.
# until SECONDS CMD...: runs CMD every tenth of a second until it succeeds; fails after SECONDS.
until_true() {
  local limit=$((SECONDS + $1))
  shift
  while ! "$@"; do
    [ "$SECONDS" -lt "$limit" ] || return 1
    sleep 0.1
  done
}
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# A window mapped while the window manager is still starting may stay unmanaged and hidden (openbox
# announces itself before it handles requests): the program starts only once openbox has answered a
# request, here for two desktops instead of its usual four.
wm_ready() {
  kill -0 "$wm" 2>/dev/null || fail "openbox beendet"
  xdotool set_num_desktops 2 2>/dev/null || true
  [ "$(xdotool get_num_desktops 2>/dev/null || true)" = 2 ]
}
until_true 120 wm_ready || fail "openbox nimmt keine Anfragen an"
ini=$XDG_CONFIG_HOME/veldrin/veldrin.ini

main_window() { xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n1 || true; }
running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }
shown_or_ended() { ! running || [ -n "$(main_window "$1")" ] || [ -s "$log" ]; }
active() {
  [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
  xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
  return 1
}
closed() { ! running || [ -z "$(main_window "$1")" ]; }
# The window manager has taken the window into its list (only a managed window can be activated).
managed() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$(printf '0x%x' "$1")"; }
# What the window manager and the X server know of a window, for a failure's message.
window_facts() {
  echo "Fenster $1: $(xwininfo -id "$1" 2>&1 | grep -E 'Map State|upper-left|Width|Height' | tr -s ' \n' ' ')" \
    "aktiv: $(xdotool getactivewindow 2>&1) Fokus: $(xdotool getwindowfocus 2>&1)" \
    "verwaltet: $(xprop -root _NET_CLIENT_LIST 2>&1) Zustand: $(xprop -id "$1" _NET_WM_STATE WM_STATE 2>&1 | tr '\n' ' ')"
}

start_and_close() {  # $1: the window title to wait for
  log=$WORK/tmp/dialogs-$RANDOM.log
  local id=
  VELDRIN_DIALOG_LOG=$log "$WORK/prefix/bin/veldrin" >"$WORK/tmp/app.log" 2>&1 &
  pid=$!
  until_true 120 shown_or_ended "$1" || fail "kein Hauptfenster \"$1\": $(xwininfo -root -tree | grep -i veldrin)"
  running || fail "Programm beendet: $(cat "$WORK/tmp/app.log")"
  # The start-up questions come before the main window: a question would be in the log by now.
  [ ! -s "$log" ] || fail "Frage beim Start: $(cat "$log")"
  id=$(main_window "$1")
  # Alt+F4 through the window manager, as a person closes the window; the key goes to the active window.
  until_true 120 managed "$id" || fail "Hauptfenster \"$1\" nicht vom Fenstermanager verwaltet; $(window_facts "$id")"
  until_true 120 active "$id" || fail "Hauptfenster \"$1\" wird nicht aktiv; $(window_facts "$id")"
  xdotool key alt+F4
  if ! until_true 60 closed "$1"; then
    # The key went nowhere, although the window was active: a person presses it again.
    until_true 60 active "$id" || fail "Hauptfenster \"$1\" wird nicht wieder aktiv; $(window_facts "$id")"
    xdotool key alt+F4
  fi
  if ! until_true 120 closed "$1" || ! until_true 120 ended; then
    local windows active
    windows=$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | while read -r w; do
      printf '%s "%s"; ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"; done)
    active=$(xdotool getactivewindow 2>/dev/null || true)
    kill "$pid"
    fail "Programm endet nicht nach Alt+F4 (Fenster: $windows aktiv: $active; Dialoge: $(cat "$log" 2>/dev/null))"
  fi
  wait "$pid" || fail "Exit-Code $?: $(cat "$WORK/tmp/app.log")"
}

# 1. First start: no question, the main window, settings written to the user's config folder, into
#    a folder that the program made for the user alone.
start_and_close "kein Projekt - Veldrin"
[ -f "$ini" ] || fail "keine Einstellungen in $ini"
[ "$(stat -c %a "$XDG_CONFIG_HOME/veldrin")" = 700 ] || fail "Einstellungsordner nicht privat: $(stat -c %a "$XDG_CONFIG_HOME/veldrin")"

# 2. The project list comes from the data folder: the last project opens again.
sed -i 's/^LastProject=.*/LastProject=Beispiel/' "$ini"
grep -q '^LastProject=Beispiel' "$ini" || printf '[Options]\nLastProject=Beispiel\n' >> "$ini"
start_and_close "Beispiel - Veldrin"
grep -q '^LastProject=Beispiel' "$ini" || fail "LastProject nicht geschrieben: $(cat "$ini")"

# 3. A first start with an empty home and no XDG variables: the folders below the home, made for the user alone.
empty_home=$WORK/tmp/leer
mkdir "$empty_home"
HOME=$empty_home XDG_CONFIG_HOME= XDG_DATA_HOME= start_and_close "kein Projekt - Veldrin"
for folder in .config/veldrin .local/share/veldrin; do
  [ "$(stat -c %a "$empty_home/$folder")" = 700 ] || fail "$folder nicht privat: $(stat -c %a "$empty_home/$folder")"
done
[ -f "$empty_home/.config/veldrin/veldrin.ini" ] || fail "keine Einstellungen in $empty_home/.config/veldrin"

# 4. A settings folder that others may write into is refused: the reason in a message box, no main window, exit 1.
chmod 770 "$XDG_CONFIG_HOME/veldrin"
log=$WORK/tmp/refused.log
status=0
VELDRIN_DIALOG_LOG=$log VELDRIN_AUTO_ANSWER=1 timeout 300 "$WORK/prefix/bin/veldrin" >"$WORK/tmp/app.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "Exit-Code $status statt 1 bei fremd beschreibbarem Ordner"
grep -q "Der Ordner \"$XDG_CONFIG_HOME/veldrin\" wird nicht verwendet, weil außer Ihnen auch andere Konten in ihn schreiben dürfen." "$log" \
  || fail "keine Meldung zum Einstellungsordner: $(cat "$log" 2>/dev/null)"
