#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a temporary DESTDIR, checked file by file, with the desktop's validators on
# the desktop entry, the AppStream metadata and the man pages. Usage: install_tree.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr

# Every installed file; the manual with every picture its pages show (the build makes them).
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
expected=$( (
  printf '%s\n' bin/veldrin bin/veldrin-cli \
    share/applications/veldrin.desktop \
    share/icons/hicolor/scalable/apps/veldrin.svg \
    share/metainfo/example.veldrin.Veldrin.metainfo.xml \
    share/man/man1/veldrin.1.gz share/man/man1/veldrin-cli.1.gz \
    share/doc/veldrin/copyright share/doc/veldrin/changelog.gz \
    share/veldrin/vorlagen/tag-priority.txt share/veldrin/vorlagen/tag-changefreq.txt
  (cd "$src/docs/handbuch" && ls | sed 's|^|share/veldrin/handbuch/|')
  grep -ho 'src="bilder/[^"]*\.png"' "$src"/docs/handbuch/*.html | sed 's|^src="|share/veldrin/handbuch/|; s|"$||' | sort -u
) | sort)
[ "$actual" = "$expected" ] || fail "installierte Dateien weichen ab:
$(diff <(echo "$expected") <(echo "$actual"))"
for f in bin/veldrin bin/veldrin-cli; do [ -x "$root/$f" ] || fail "$f nicht ausführbar"; done
for f in share/applications/veldrin.desktop share/veldrin/handbuch/dokumentation.html share/veldrin/handbuch/bilder/1-start.png; do
  [ "$(stat -c %a "$root/$f")" = 644 ] || fail "$f: Rechte $(stat -c %a "$root/$f")"
done

# The validators.
desktop-file-validate "$root/share/applications/veldrin.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/example.veldrin.Veldrin.metainfo.xml" >"$work/as.txt" 2>&1 ||
  fail "appstreamcli: $(cat "$work/as.txt")"
for page in veldrin veldrin-cli; do
  warnings=$(zcat "$root/share/man/man1/$page.1.gz" | LC_ALL=de_DE.UTF-8 groff -man -ww -z -K utf8 2>&1) || true
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

# The names agree: desktop id = the launcher id of the taskbar progress = the metadata's launchable;
# the icon name = the icon file.
grep -q '"application://veldrin.desktop"' "$src/src/shell/TaskbarProgress.cpp" || fail "Launcher-Id weicht ab"
grep -q '<launchable type="desktop-id">veldrin.desktop</launchable>' \
  "$root/share/metainfo/example.veldrin.Veldrin.metainfo.xml" || fail "launchable weicht ab"
grep -qx 'Icon=veldrin' "$root/share/applications/veldrin.desktop" || fail "Icon weicht ab"
grep -q '<summary xml:lang="de">' "$root/share/metainfo/example.veldrin.Veldrin.metainfo.xml" || fail "keine deutsche Zusammenfassung"

# The installed programs run from there.
[ "$("$root/bin/veldrin-cli" --version)" = "veldrin-cli $(sed -n 's/^project(Veldrin VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")" ] ||
  fail "veldrin-cli --version: $("$root/bin/veldrin-cli" --version)"

# The pictures are screenshots of the window, not empty files.
for png in "$root"/share/veldrin/handbuch/bilder/*.png; do
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png ist kein PNG-Bild"
  [ "$(stat -c %s "$png")" -gt 2000 ] || fail "$png ist zu klein für ein Bildschirmfoto"
done

echo "Installation: bestanden"
