#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real desktop program under Xvfb ends cleanly on SIGTERM, SIGHUP and SIGINT: a run under way is
# cancelled (no sitemap, no temporary file), the project file and the settings file are written, and
# the hand-made lines of the settings file stay.
# Usage: signals.sh <bin-dir> <source-dir>
set -euo pipefail
bin_dir=$1
source_dir=$2

source "$(dirname "$0")/lib/under-xvfb.sh"
under_xvfb "xdotool python3" "$0" "$@"
source "$(dirname "$0")/lib/desktop-program.sh"

# A web server that answers each request after 0.3 s, so that the URL check keeps the run going.
coproc SERVER { exec python3 "$source_dir/tests/fixtures/slow-server.py" 0.3; }
read -r port server_pid <&"${SERVER[0]}"
helper_pids+=("$server_pid")

mkdir -p "$work/site"
for i in $(seq 1 30); do
  printf '<html><head><title>Seite %s</title></head></html>\n' "$i" > "$work/site/seite$i.html"
done
cat > "$work/E2E.prj.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<project><name>E2E</name><localpath>$work/site/</localpath><url>http://127.0.0.1:$port/</url><options><indexfile>index.*</indexfile><checkurl>True</checkurl><createxml>True</createxml><createhtml>False</createhtml></options><filter><file><include>*.htm*</include></file></filter></project>
XML

# Starts the program and waits for its main window with the project open.
start() {
  printf '; von Hand\r\n[Options]\r\nLastProject=E2E\r\nEnhancedOptions=0\r\n' > "$work/veldrin.ini"
  start_program
  window=$(wait_window "E2E - Veldrin")
}

# Sends the signal and expects the program to end by itself, with exit code 0.
end_with() {
  kill -"$1" "$app_pid"
  for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "$1: Programm läuft noch"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || fail "$1: Exit-Code $status"
  grep -q '^\[Form\]' "$work/veldrin.ini" || fail "$1: Einstellungen nicht geschrieben"
  grep -q '^; von Hand' "$work/veldrin.ini" || fail "$1: Zeile von Hand verloren"
  leftovers=$(find "$work" -name '.*.??????' | head -n1)
  [ -z "$leftovers" ] || fail "$1: temporäre Datei geblieben: $leftovers"
}

# True while someone (only the program here) is connected to the web server.
asking_server() {
  awk -v port="$(printf '%04X' "$port")" '$3 == "0100007F:" port { found = 1 } END { exit !found }' /proc/net/tcp
}

# 1. During a run: started with its access key, caught while it asks the server.
start
focus "$window"
xdotool key alt+s
for _ in $(seq 1 300); do
  asking_server && break
  sleep 0.1
done
asking_server || fail "der Lauf hat nicht begonnen"
end_with TERM
[ ! -e "$work/site/sitemap.xml" ] || fail "sitemap.xml trotz Abbruch geschrieben"
grep -q "<lasturlcount>0</lasturlcount>" "$work/E2E.prj.xml" || { cat "$work/E2E.prj.xml" >&2; fail "Projektdatei nicht zurückgeschrieben"; }

# 2. Without a run, with the other two signals.
for signal in HUP INT; do
  start
  end_with "$signal"
done
echo "Ende-zu-Ende-Test der Signale bestanden."
