#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real desktop program as a person would, under Xvfb: creates a project, enters the
# site's folder and URL, ticks both sitemaps, runs, and checks sitemap.xml and sitemap.html.
# Usage: main_window.sh <bin-dir> <source-dir>
set -euo pipefail
bin_dir=$1

source "$(dirname "$0")/lib/under-xvfb.sh"
under_xvfb "xdotool" "$0" "$@"
source "$(dirname "$0")/lib/desktop-program.sh"

# The program folder holds the binary; a settings file beside it (so no installation questions) and a site.
printf '[Options]\r\nEnhancedOptions=0\r\n' > "$work/veldrin.ini"
mkdir -p "$work/site/info"
printf '<html><head><title>Startseite</title></head><body>Start</body></html>\n' > "$work/site/index.html"
printf '<html><head><title>Unsere Seite</title></head><body>Text</body></html>\n' > "$work/site/seite.html"
printf '<html><head><title>Kontakt</title></head><body>Kontakt</body></html>\n' > "$work/site/info/kontakt.html"
start_program

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.4
}

typed() {
  xdotool type --delay 30 "$1"
  sleep 0.3
}

main=$(wait_window "kein Projekt - Veldrin")
focus "$main"

# 1. A new project.
keys alt+n
dialog=$(wait_window "Neues Projekt")
focus "$dialog"
typed "E2E"
keys Return
main=$(wait_window "E2E - Veldrin")
focus "$main"
[ -f "$work/E2E.prj.xml" ] || { ls -la "$work"; xdotool getwindowname "$main"; fail "Projektdatei fehlt"; }

# 2. and 3. Folder and URL; leaving the folder guesses the index file.
keys alt+2 ctrl+a
typed "$work/site"
keys alt+3 ctrl+a
typed "https://www.e2e.example"
# 5. Both sitemaps (sitemap.xml is ticked in a new project); leaving the URL tidies it.
keys alt+h
# 6. The run; answer its notes (example template, closing message) with their default button.
keys alt+s

for _ in $(seq 1 300); do
  kill -0 "$app_pid" 2>/dev/null || fail "Programm während des Laufs beendet"
  for id in $(xdotool search --all --onlyvisible --pid "$app_pid" --name "." 2>/dev/null || true); do
    name=$(xdotool getwindowname "$id" 2>/dev/null || true)
    case "$name" in
      *" - Veldrin"*) ;;
      "") ;;
      *) focus "$id"; keys Return ;;
    esac
  done
  if [ -s "$work/site/sitemap.xml" ] && grep -q "seite.html" "$work/site/sitemap.html" 2>/dev/null; then
    break
  fi
  sleep 0.2
done

[ -s "$work/site/sitemap.xml" ] || fail "sitemap.xml wurde nicht geschrieben"
grep -q "<loc>https://www.e2e.example/</loc>" "$work/site/sitemap.xml" || fail "Startseite fehlt in sitemap.xml"
grep -q "<loc>https://www.e2e.example/seite.html</loc>" "$work/site/sitemap.xml" || fail "seite.html fehlt in sitemap.xml"
grep -q "<loc>https://www.e2e.example/info/kontakt.html</loc>" "$work/site/sitemap.xml" || fail "kontakt.html fehlt"
grep -q "Unsere Seite" "$work/site/sitemap.html" || fail "Seitentitel fehlt in sitemap.html"
grep -q "www.veldrin.example/sitemap/ begin" "$work/site/sitemap.html" || fail "Marke fehlt in sitemap.html"
if command -v xmllint >/dev/null && [ -f "$2/tests/fixtures/schemas/sitemap.xsd" ]; then
  xmllint --noout --schema "$2/tests/fixtures/schemas/sitemap.xsd" "$work/site/sitemap.xml" 2>/dev/null ||
    fail "sitemap.xml ist nicht schemagültig"
fi
grep -q "<url>https://www.e2e.example/</url>" "$work/E2E.prj.xml" || fail "Projekt wurde nicht gespeichert"
echo "Ende-zu-Ende-Test des Hauptfensters bestanden."
