#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPack builds the Debian package from the build tree: its dependencies, its files, and lintian
# without errors. Usage: package_deb.sh <build-dir> <source-dir>
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/out/veldrin_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for want in qt6-translations-l10n libqt6svg6 libqt6widgets6 libqt6dbus6 libcurl4 libpugixml1v5 libutf8proc2 libc6; do
  grep -q "\b$want\b" <<<"$depends" || fail "Depends ohne $want: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for want in ./usr/bin/veldrin ./usr/bin/veldrin-cli ./usr/share/applications/veldrin.desktop \
  ./usr/share/veldrin/handbuch/dokumentation.html ./usr/share/man/man1/veldrin-cli.1.gz; do
  grep -qx "$want" <<<"$files" || fail "$want fehlt im Paket"
done
# Every picture the manual's pages show.
for picture in $(grep -ho 'src="bilder/[^"]*\.png"' "$src"/docs/handbuch/*.html | sed 's|^src="||; s|"$||' | sort -u); do
  grep -qx "./usr/share/veldrin/handbuch/$picture" <<<"$files" || fail "Bild $picture fehlt im Paket"
done

lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"
echo "Paket: bestanden ($(basename "$deb"))"
