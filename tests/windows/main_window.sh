#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows desktop program under Wine, as a person would use it: it opens the example project, runs
# it from the window, and must write the sitemap.xml that the Linux program writes for the same site
# (dates aside). A screenshot of the main window is kept.
# Usage: main_window.sh PROGRAM_FOLDER LINUX_VELDRIN_CLI SCREENSHOT_DIR SOURCE_DIR
set -euo pipefail
program=$(cd "$1" && pwd)
linux_cli=$2
shots=$3
source_dir=$4

source "$source_dir/tests/e2e/lib/under-xvfb.sh"
under_xvfb "xdotool openbox import wine" "$0" "$@"

# The wine folder of the Windows tests (scripts/windows), made once.
export WINEPREFIX=${WINEPREFIX:-${VELDRIN_WINDOWS_CACHE:-$HOME/.cache/veldrin-windows}/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

work=$(mktemp -d)
wine_pid=
cleanup() {
  [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FEHLER: $*" >&2
  cat "$work/app.log" >&2 2>/dev/null || true
  exit 1
}

openbox >/dev/null 2>&1 &

# The same site twice, with the same file times: one for Linux, one for Windows. The Windows side's folders are
# named with umlauts, which the program must hand to Windows as UTF-16.
windows_site_folder="$work/Übungsseite"
for side in "$work/site-linux" "$windows_site_folder"; do
  cp -a "$source_dir/examples/site" "$side"
  find "$side" -exec touch -h -d '2026-11-02 10:00:00' {} +
done
sed "s|<localpath>site/</localpath>|<localpath>$work/site-linux/</localpath>|" \
  "$source_dir/examples/Beispiel.prj.xml" >"$work/Beispiel-linux.prj.xml"
"$linux_cli" run "$work/Beispiel-linux.prj.xml" --yes --no-state --no-git-dates >/dev/null

# The program folder: the unpacked zip, a settings file (no installation questions, the example project
# opens at start) and the project, its site named as Windows names it under Wine (Z: is /).
program_folder="$work/Programme für Veldrin"
cp -a "$program" "$program_folder"
printf '[Options]\r\nEnhancedOptions=0\r\nLastProject=Beispiel\r\n' >"$program_folder/veldrin.ini"
windows_site="Z:$(echo "$windows_site_folder/" | tr '/' '\\')"
python3 - "$source_dir/examples/Beispiel.prj.xml" "$program_folder/Beispiel.prj.xml" "$windows_site" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
open(sys.argv[2], "w", encoding="utf-8").write(text.replace("<localpath>site/</localpath>", f"<localpath>{sys.argv[3]}</localpath>"))
PY

(cd "$program_folder" && exec wine veldrin.exe /nocopy) >>"$work/app.log" 2>&1 &
wine_pid=$!

wait_window() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "kein Fenster \"$1\""
}
main=$(wait_window "Beispiel - Veldrin")
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 2
mkdir -p "$shots"
import -window "$main" "$shots/veldrin-main-window.png"

# The run, from the window; its notes (closing message and the like) are answered with their default button.
xdotool key --delay 80 alt+s
for _ in $(seq 1 600); do
  for id in $(xdotool search --onlyvisible --name "." 2>/dev/null || true); do
    name=$(xdotool getwindowname "$id" 2>/dev/null || true)
    case "$name" in
      *" - Veldrin"* | "" | "Default IME" | *openbox*) ;;
      *) xdotool windowactivate "$id" 2>/dev/null || true; sleep 0.3; xdotool key Return ;;
    esac
  done
  [ -s "$windows_site_folder/sitemap.xml" ] && ! pgrep -f "veldrin.exe" >/dev/null && break
  [ -s "$windows_site_folder/sitemap.xml" ] && sleep 1 && break
  sleep 0.3
done
[ -s "$windows_site_folder/sitemap.xml" ] || fail "sitemap.xml wurde nicht geschrieben"

no_dates() { sed -e 's|<lastmod>[^<]*</lastmod>||g' "$1"; }
if ! diff <(no_dates "$work/site-linux/sitemap.xml") <(no_dates "$windows_site_folder/sitemap.xml") >&2; then
  fail "sitemap.xml unter Windows weicht von der unter Linux ab"
fi
echo "Fenster unter Wine: sitemap.xml wie unter Linux; Bildschirmfoto: $shots/veldrin-main-window.png"
