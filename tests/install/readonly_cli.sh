#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed veldrin-cli in a program folder it cannot write (as /usr/bin is): it finds projects
# by name in $XDG_DATA_HOME/veldrin/, writes error.log there, reads AllowSpecial from
# $XDG_CONFIG_HOME/veldrin/veldrin.ini, and never writes beside itself. As root the programs run as
# user nobody, for whom the folder is really read-only. Usage: readonly_cli.sh <build-dir> <source-dir>
set -euo pipefail
build=$1
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }
chmod 755 "$work"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
chmod -R a-w "$work/prefix"
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

# The user's folders and two sites; a web server that knows every page but fehlt.html.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data LC_ALL=de_DE.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/veldrin" "$work/site" "$work/sonder/handbuch"
for page in index.html seite.html fehlt.html; do
  printf '<html><head><title>%s</title></head><body>x</body></html>\n' "$page" > "$work/site/$page"
done
cp -r "$work/site" "$work/served" && rm "$work/served/fehlt.html"
printf '<html><head><title>Kapitel</title></head></html>\n' > "$work/sonder/handbuch/kapitel.html"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/served" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q 'port' "$work/server.log" && break; sleep 0.1; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -n1)
[ -n "$port" ] || fail "Webserver startet nicht: $(cat "$work/server.log")"

project() {  # name, local folder, url, check-url
  cat > "$XDG_DATA_HOME/veldrin/$1.prj.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<project><name>$1</name><localpath>$2/</localpath><url>$3</url><options><indexfile>index.*</indexfile>
<checkurl>$4</checkurl><createxml>True</createxml><createhtml>False</createhtml></options>
<filter><excludeempty>True</excludeempty><excludenoindex>True</excludenoindex><file><include>*.htm*</include></file></filter></project>
XML
}
project Beispiel "$work/site" "http://127.0.0.1:$port/" True
project sonderseite.example "$work/sonder" "https://sonderseite.example/" False
mkdir -p "$XDG_CONFIG_HOME/veldrin"
printf '[Options]\nAllowSpecial=1\n' > "$XDG_CONFIG_HOME/veldrin/veldrin.ini"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/site" "$work/sonder"
before=$(ls -A "$work/prefix/bin")

# 1. A project by name, with URLs the server does not know: the run finishes, error.log lies in
#    the data folder, the project file there keeps the new count.
"${as_user[@]}" "$work/prefix/bin/veldrin-cli" run Beispiel --yes >"$work/out" 2>"$work/err" ||
  fail "Lauf fehlgeschlagen: $(cat "$work/err")"
grep -q 'seite.html' "$work/site/sitemap.xml" || fail "sitemap.xml ohne seite.html"
! grep -q 'fehlt.html' "$work/site/sitemap.xml" || fail "fehlt.html in sitemap.xml"
grep -q 'fehlt.html' "$XDG_DATA_HOME/veldrin/error.log" || fail "error.log nicht im Datenordner: $(cat "$work/err")"
grep -q '<lasturlcount>2</lasturlcount>' "$XDG_DATA_HOME/veldrin/Beispiel.prj.xml" || fail "Anzahl nicht gespeichert"

# 2. AllowSpecial comes from the user's settings file.
"${as_user[@]}" "$work/prefix/bin/veldrin-cli" run sonderseite.example --yes >"$work/out" 2>"$work/err" ||
  fail "Lauf sonderseite.example: $(cat "$work/err")"
[ -f "$work/sonder/sitemap-handbuch.xml" ] || fail "kein besonderer Modus: AllowSpecial nicht gelesen"

# 3. Without XDG_* the defaults below HOME.
mkdir -p "$HOME/.local/share/veldrin"
mv "$XDG_DATA_HOME/veldrin/Beispiel.prj.xml" "$HOME/.local/share/veldrin/"
rm "$work/site/sitemap.xml"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$HOME"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME "${as_user[@]}" "$work/prefix/bin/veldrin-cli" run Beispiel --yes \
  >"$work/out" 2>"$work/err" || fail "Lauf mit ~/.local/share: $(cat "$work/err")"
[ -f "$work/site/sitemap.xml" ] && [ -f "$HOME/.local/share/veldrin/error.log" ] || fail "Standardordner nicht benutzt"

[ "$(ls -A "$work/prefix/bin")" = "$before" ] || fail "Dateien im Programmordner: $(ls -A "$work/prefix/bin")"
echo "veldrin-cli aus schreibgeschütztem Ordner: bestanden"
