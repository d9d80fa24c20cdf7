#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real desktop program, copied into a fresh program folder and started under Xvfb: which
# start-up question it shows. Usage: startup.sh <bin-dir> <source-dir>
#
# The program's own observation hooks tell which dialog is on screen (VELDRIN_DIALOG_LOG) and
# answer it like a user would (VELDRIN_AUTO_ANSWER); xwininfo confirms that the window is real.
set -euo pipefail

bin_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export LC_ALL=de_DE.UTF-8
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME/Dokumente" "$HOME/Schreibtisch" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$XDG_CONFIG_HOME/user-dirs.dirs" <<EOF
XDG_DESKTOP_DIR="$HOME/Schreibtisch"
XDG_DOCUMENTS_DIR="$HOME/Dokumente"
EOF
unset VELDRIN_AUTO_ANSWER VELDRIN_DIALOG_LOG QT_QPA_PLATFORM

install_text='Bestätigen|Veldrin|veldrin muss in einem <a href="https://www.veldrin.example/sitemap/installation.html">eigenen Unterverzeichnis</a> mit Schreibrechten gespeichert sein.\nJetzt nach "'$HOME'/Dokumente/Veldrin/" kopieren?'
shortcut_text='Bestätigen|Veldrin|Soll eine Verknüpfung auf Ihrem Desktop erstellt werden?'

fail() { echo "FEHLER: $*" >&2; exit 1; }

# A fresh program folder holding only the program.
new_program_folder() {
  local folder=$work/$1
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$bin_dir/veldrin" "$folder/veldrin"
  echo "$folder"
}

# Runs inside its own X server: starts the program, waits until `$want` dialog lines are logged
# (want=0: until the main window is up; want=99: until the program ends by itself), records the
# X windows, then ends the program.
# Ending the X server also ends any copy the program started.
observe() {
  local log=$1 windows=$2 want=$3; shift 3
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    log=$1 windows=$2 want=$3; shift 3
    VELDRIN_DIALOG_LOG=$log "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 200); do
      if [ "$want" -gt 0 ]; then
        [ -f "$log" ] && [ "$(wc -l < "$log")" -ge "$want" ] && break
      else
        xwininfo -root -tree | grep -q "\"[^\"]* - Veldrin[^\"]*\":" && break
      fi
      [ "$want" -eq 99 ] && ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.1
    done
    sleep 1   # time for anything unexpected to appear
    xwininfo -root -tree > "$windows"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' observe "$log" "$windows" "$want" "$@"
}

expect_log() {
  local log=$1; shift
  local expected
  expected=$(printf '%s\n' "$@")
  [ "$(cat "$log" 2>/dev/null)" = "$expected" ] || fail "Dialoge: erwartet
$expected
gesehen
$(cat "$log" 2>/dev/null)"
}

# 1. First start: the install question, on screen as a real window.
prog=$(new_program_folder erster-start)
observe "$work/1.log" "$work/1.win" 1 "$prog/veldrin"
expect_log "$work/1.log" "$install_text"
grep -q '"Bestätigen":' "$work/1.win" || fail "kein Fenster \"Bestätigen\" auf dem Bildschirm"
[ ! -e "$prog/veldrin.ini" ] || fail "Einstellungsdatei nach Abbruch geschrieben"

# 2. Cancel ends the program by itself, without main window and without settings file.
prog=$(new_program_folder abbrechen)
VELDRIN_AUTO_ANSWER=2 observe "$work/2.log" "$work/2.win" 99 "$prog/veldrin"
expect_log "$work/2.log" "$install_text"
! grep -q '"[^"]* - Veldrin[^"]*":' "$work/2.win" || fail "Hauptfenster nach Abbrechen"
[ ! -e "$prog/veldrin.ini" ] || fail "Einstellungsdatei nach Abbrechen"

# 3. "/nocopy": only the shortcut question.
prog=$(new_program_folder nocopy)
observe "$work/3.log" "$work/3.win" 1 "$prog/veldrin" /nocopy
expect_log "$work/3.log" "$shortcut_text"

# 4. A settings file beside the program: no question, the main window opens.
prog=$(new_program_folder mit-ini)
: > "$prog/veldrin.ini"
observe "$work/4.log" "$work/4.win" 0 "$prog/veldrin"
[ ! -s "$work/4.log" ] || fail "Frage trotz Einstellungsdatei: $(cat "$work/4.log")"
grep -q '"[^"]* - Veldrin[^"]*":' "$work/4.win" || fail "kein Hauptfenster"

# 5. Yes copies the program and its manual into the documents folder and starts the copy with
#    "/nocopy", which asks only the shortcut question; Yes there writes the desktop entry.
prog=$(new_program_folder kopieren)
cp -r "$bin_dir/../share/veldrin/handbuch" "$prog/handbuch"
VELDRIN_AUTO_ANSWER=6,6 observe "$work/5.log" "$work/5.win" 2 "$prog/veldrin"
expect_log "$work/5.log" "$install_text" "$shortcut_text"
copy=$HOME/Dokumente/Veldrin/veldrin
cmp -s "$prog/veldrin" "$copy" || fail "keine Kopie in $copy"
[ -x "$copy" ] || fail "Kopie nicht ausführbar"
diff -r -x '.*' "$prog/handbuch" "$HOME/Dokumente/Veldrin/handbuch" >/dev/null || fail "Handbuch nicht mitkopiert"
[ -f "$HOME/Dokumente/Veldrin/handbuch/bilder/1-start.png" ] || fail "Bilder des Handbuchs nicht mitkopiert"
entry=$HOME/Schreibtisch/Veldrin.desktop
for _ in $(seq 50); do [ -f "$entry" ] && break; sleep 0.1; done
[ -f "$entry" ] || fail "keine Verknüpfung $entry"
grep -qx "Exec=\"$copy\"" "$entry" || fail "Exec falsch: $(grep Exec "$entry")"
[ "$(stat -c %a "$entry")" = 755 ] || fail "Verknüpfung nicht ausführbar"
[ ! -e "$prog/veldrin.ini" ] || fail "erste Instanz schrieb Einstellungen"

echo "Start-up end to end: bestanden"
