#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the German manual: every local link and picture of every page leads to a file of the
manual, every "#anchor" to an id of its page, every page is well-formed enough for the HTML parser,
and every help address the program opens is a page (and anchor) of the manual.

Usage: check-manual.py <manual-folder> <source-folder>
Pictures below bilder/ are screenshots the build makes (cmake/InstallManual.cmake); the source folder lacks them."""
import html.parser
import pathlib
import re
import sys
import urllib.parse

manual = pathlib.Path(sys.argv[1])
source = pathlib.Path(sys.argv[2])
errors = []


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.links = set(), []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            if attrs["id"] in self.ids:
                errors.append(f"doppelte id {attrs['id']}")
            self.ids.add(attrs["id"])
        for key in ("href", "src"):
            if key in attrs:
                self.links.append((tag, attrs[key]))


def parse(path):
    page = Page()
    page.feed(path.read_text(encoding="utf-8"))
    return page


pages = {p.name: parse(p) for p in sorted(manual.glob("*.html"))}
if not pages:
    sys.exit(f"keine Seiten in {manual}")


def check_target(origin, target):
    """target: a link as written in a page, relative to the manual folder."""
    url = urllib.parse.urlsplit(target)
    if url.scheme or url.netloc:
        return  # web addresses are not the manual's business
    name = urllib.parse.unquote(url.path) or origin
    file = manual / name
    if not file.exists():
        if not name.startswith("bilder/"):
            errors.append(f"{origin}: {target} fehlt")
        return
    if url.fragment:
        if name not in pages:
            errors.append(f"{origin}: {target}: Anker in einer Datei, die keine Seite ist")
        elif url.fragment not in pages[name].ids:
            errors.append(f"{origin}: {target}: Anker fehlt")


for name, page in pages.items():
    if "handbuch.css" not in [t for tag, t in page.links if tag == "link"] and name != "vorlage-sitemap.html":
        errors.append(f"{name}: ohne handbuch.css")
    for tag, target in page.links:
        check_target(name, target)

# The help addresses of the program: ProductHomePage followed by a page name, as the code writes them.
home = re.search(r'ProductHomePage = "([^"]+)"', (source / "src/base/Constants.h").read_text()).group(1)
used = set()
for file in list(source.glob("src/**/*.cpp")) + list(source.glob("src/**/*.h")):
    text = file.read_text(encoding="utf-8")
    used.update(re.findall(r'ProductHomePage\)?\s*\+\s*"([^"]+)"', text))
    used.update(re.findall(r'HelpPage\s*=\s*"([^"]+)"', text))
    used.update(u[len(home):] for u in re.findall(r'"(https?://[^"]+)"', text) if u.startswith(home))
# Page names only: the update check (a query) and comments that merely name the home page are no help pages.
used = {u for u in used if re.fullmatch(r"[a-z0-9-]+\.html(#[\w-]+)?", u)}
expected = {"dokumentation.html", "datei-filter.html", "erweiterte-einstellungen.html",
            "erweiterte-einstellungen.html#besondere-attribute", "installation.html", "beispiel-sitemap.html"}
if not expected <= used:
    errors.append(f"Hilfeadressen im Programm nicht gefunden: {sorted(expected - used)}")
for address in sorted(used):
    check_target("(Programm)", address)

for e in errors:
    print("FEHLER:", e, file=sys.stderr)
print(f"{len(pages)} Seiten, {len(used)} Hilfeadressen des Programms geprüft")
sys.exit(1 if errors else 0)
