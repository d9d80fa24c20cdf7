#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Synthetic web site for whole-run benchmarks of veldrin-cli.

Writes N files in nested folders: mostly HTML pages with heads of a few KB (some with a robots
NOINDEX tag, some with a date meta tag), PDFs, files the default masks leave out (images, copies,
_vti_ folders, empty pages), a few pages of several MB whose head ends early, and a sitemap.html
template with the markers. The same seed gives the same site, file dates included.

Optionally writes project files (*.prj.xml) for the site, with per-file attribute entries.
"""
import argparse
import os
import random
import sys
from xml.sax.saxutils import escape

BEGIN_MARKER = "<!-- www.veldrin.example/sitemap/ begin -->"
END_MARKER = "<!-- www.veldrin.example/sitemap/ end -->"
FILES_PER_FOLDER = 40
MAX_DEPTH = 4

WORDS = ("verein aktuelles angebote kurse termine archiv bilder downloads satzung vorstand jugend "
         "senioren training turnier sommerfest winterfeier presse kontakt anfahrt mitglieder "
         "beiträge übungsleiter größen grünwald straße hallenbelegung ergebnisse chronik").split()
FOLDER_WORDS = ("aktuelles angebote archiv bereich chronik downloads jugend kurse presse sport "
                "termine verein Über-uns mannschaften ergebnisse").split()
TITLE_WORDS = ("Neuigkeiten Übersicht Termine Kurse für Kinder Jahresrückblick Satzung Vorstand "
               "Sommerfest Ergebnisse der Saison Anfahrt Kontakt Grünwald Straßenlauf").split()


def text_block(rng, size):
    """Roughly `size` bytes of German-looking words."""
    parts, total = [], 0
    while total < size:
        w = rng.choice(WORDS)
        parts.append(w)
        total += len(w.encode()) + 1
    return " ".join(parts)


class PageMaker:
    """Builds page texts from a few pre-made blocks, so 100k pages stay fast to write."""

    def __init__(self, rng):
        self.rng = rng
        self.paragraphs = [text_block(rng, rng.randint(200, 900)) for _ in range(64)]
        self.scripts = [text_block(rng, rng.randint(600, 2500)).replace(" ", "\",\"") for _ in range(16)]

    def head(self, title, robots, date):
        rng = self.rng
        lines = ['<!DOCTYPE html>', '<html lang="de">', '<head>', '<meta charset="utf-8">',
                 '<meta name="viewport" content="width=device-width, initial-scale=1">']
        if rng.random() < 0.5:
            lines.append('<meta http-equiv="X-UA-Compatible" content="IE=edge">')
        lines.append('<meta name="description" content="%s">' % rng.choice(self.paragraphs)[:160])
        lines.append('<meta name="keywords" content="%s">' % ", ".join(rng.sample(WORDS, 6)))
        lines.append('<meta property="og:type" content="website">')
        if robots is not None:
            lines.append('<meta name="robots" content="%s">' % robots)
        for i in range(rng.randint(2, 6)):
            lines.append('<link rel="stylesheet" href="/css/%s-%d.css?v=%d">' % (rng.choice(WORDS), i, rng.randint(1, 999)))
        lines.append('<script>window.dataLayer=["%s"];</script>' % rng.choice(self.scripts))
        if title is not None:
            lines.append("<title>%s</title>" % title)
        if date is not None:
            lines.append('<meta name="date" content="%s">' % date)
        lines.append('<script type="application/ld+json">{"@context":"https://schema.org","k":["%s"]}</script>'
                     % rng.choice(self.scripts))
        lines.append("</head>")
        return "\n".join(lines) + "\n"

    def body(self, size):
        rng = self.rng
        parts, total = ["<body>\n<main>\n"], 0
        while total < size:
            p = "<p>%s</p>\n" % rng.choice(self.paragraphs)
            parts.append(p)
            total += len(p)
        parts.append("</main>\n</body>\n</html>\n")
        return "".join(parts)


def make_folders(rng, count):
    """`count` relative folders ("" is the root, "/" separated), nested up to MAX_DEPTH."""
    folders = [""]
    names = set(folders)
    while len(folders) < count:
        parent = rng.choice(folders)
        if parent.count("/") + (1 if parent else 0) >= MAX_DEPTH:
            continue
        name = "%s-%d" % (rng.choice(FOLDER_WORDS), rng.randint(1, 99))
        if rng.random() < 0.05:
            name = name.replace("-", " ")  # a few folder names with spaces
        path = parent + "/" + name if parent else name
        if path in names:
            continue
        names.add(path)
        folders.append(path)
    return folders


def pdf_bytes(rng):
    body = b"BT /F1 12 Tf 72 712 Td (Veldrin) Tj ET\n" * rng.randint(40, 400)
    return b"%PDF-1.4\n1 0 obj << /Length " + str(len(body)).encode() + b" >> stream\n" + body + \
        b"endstream endobj\ntrailer << >>\n%%EOF\n"


def random_date(rng):
    return "%04d-%02d-%02d" % (rng.randint(2012, 2025), rng.randint(1, 12), rng.randint(1, 28))


def generate(out, count, seed, large_count, large_mb):
    """Writes the site; returns the relative paths (backslash separated) of the listed pages."""
    rng = random.Random(seed)
    maker = PageMaker(rng)
    folders = make_folders(rng, max(1, count // FILES_PER_FOLDER))
    large = set(rng.sample(range(1, count), min(large_count, max(0, count - 1))))
    listed = []
    written = 0
    t_min, t_max = 1325376000, 1735603200  # 2012 .. 2024

    def write(rel, data, mtime):
        path = os.path.join(out, rel)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (mtime, mtime))

    for folder in folders:
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    os.makedirs(os.path.join(out, "_vti_cnf"), exist_ok=True)

    for i in range(count):
        folder = folders[min(i // FILES_PER_FOLDER, len(folders) - 1)]
        first_in_folder = i % FILES_PER_FOLDER == 0
        mtime = rng.randint(t_min, t_max)
        stem = "%s-%d" % (rng.choice(WORDS), i)
        r = rng.random()
        if i == 0:
            rel, kind = "index.html", "page"
        elif i in large:
            rel, kind = os.path.join(folder, "gross-%d.html" % i), "large"
        elif first_in_folder:
            rel, kind = os.path.join(folder, "index.html"), "page"
        elif r < 0.10:
            rel, kind = os.path.join(folder, stem + ".pdf"), "pdf"
        elif r < 0.16:
            rel, kind = os.path.join(folder, stem + rng.choice((".jpg", ".png", ".css", ".js"))), "other"
        elif r < 0.17:
            rel, kind = os.path.join(folder, stem + " - Kopie.html"), "page"   # excluded by mask
        elif r < 0.175:
            rel, kind = os.path.join("_vti_cnf", stem + ".html"), "page"       # excluded by mask
        elif r < 0.185:
            rel, kind = os.path.join(folder, stem + ".html"), "empty"          # excluded as empty
        else:
            ext = rng.choices((".html", ".htm", ".php", ".shtml"), (80, 10, 8, 2))[0]
            rel, kind = os.path.join(folder, stem + ext), "page"

        if kind == "pdf":
            write(rel, pdf_bytes(rng), mtime)
        elif kind == "other":
            write(rel, rng.randbytes(rng.randint(100, 3000)), mtime)
        elif kind == "empty":
            write(rel, b"", mtime)
        else:
            u = rng.random()
            robots = "noindex, follow" if u < 0.05 else ("index, follow" if u < 0.15 else None)
            date = random_date(rng) if rng.random() < 0.25 else None
            title = None if rng.random() < 0.01 else " ".join(rng.sample(TITLE_WORDS, 3)) + " %d" % i
            head = maker.head(title, robots, date)
            if kind == "large":
                # Several MB of body: the head scan must stop reading after the head.
                block = ("<p>%s</p>\n" % maker.paragraphs[0]).encode()
                size = large_mb * 1024 * 1024
                data = head.encode() + block * (size // len(block))
            else:
                data = (head + maker.body(rng.randint(300, 4000))).encode()
            write(rel, data, mtime)
        if kind in ("page", "large", "pdf") and " - Kopie" not in rel and not rel.startswith("_vti_"):
            listed.append(rel.replace("/", "\\"))
        written += 1

    template = ("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>Inhaltsverzeichnis</title>\n</head>\n<body>\n<h1>Inhaltsverzeichnis</h1>\n"
                "%s\n%s\n<p>Stand: wird bei jedem Durchlauf neu erstellt.</p>\n</body>\n</html>\n"
                % (BEGIN_MARKER, END_MARKER))
    write("sitemap.html", template.encode(), t_max)
    return listed, rng


def project_xml(name, local_path, html, entries):
    masks_in = ["*.htm*", "*.sht*", "*.php*", "*.xml", "*.pdf", "rss.xml"]
    masks_out = ["*_vti_*", "* - Kopie*", "*Kopie von*", "robots.txt", "sitemap.xml"]
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<project>", "  <applinfo>",
           "    <name>Veldrin</name>", "    <version>1.0.0.1</version>", "    <vendor>Veldrin-Projekt</vendor>",
           "    <os>6.1.0</os>", "    <info>https://www.veldrin.example/sitemap/</info>", "  </applinfo>",
           "  <name>%s</name>" % escape(name), "  <localpath>%s</localpath>" % escape(local_path),
           "  <url>https://www.bench-site.example/</url>", "  <options>",
           "    <indexfile>index.*</indexfile>", "    <checkurl>False</checkurl>",
           "    <createxml>True</createxml>", "    <createhtml>%s</createhtml>" % ("True" if html else "False"),
           "    <dateinhtml>True</dateinhtml>", "    <dateinhtmlusemeta>True</dateinhtmlusemeta>",
           "    <priority>0.5</priority>", "    <changefreq>monthly</changefreq>", "  </options>",
           "  <statistic>", "    <lasturlcount>0</lasturlcount>", "  </statistic>", "  <filter>",
           "    <excludeempty>True</excludeempty>", "    <excludenoindex>True</excludenoindex>", "    <file>"]
    out += ["      <include>%s</include>" % escape(m) for m in masks_in]
    out += ["      <exclude>%s</exclude>" % escape(m) for m in masks_out]
    out += ["    </file>", "  </filter>", "  <fileattr>"]
    for path, fields in entries:
        out.append("    <file>")
        out.append("      <path>%s</path>" % escape(path))
        for key, value in fields:
            out.append("      <%s>%s</%s>" % (key, escape(value), key))
        out.append("    </file>")
    out += ["  </fileattr>", "  <notes>", "    <line>Synthetische Website für Messungen.</line>", "  </notes>",
            "</project>", ""]
    return "\n".join(out)


def attribute_entries(rng, listed, count):
    """`count` per-file entries: most for listed pages (some in other letter case), a few for missing files."""
    entries = []
    picks = rng.sample(listed, min(count, len(listed)))
    for n, path in enumerate(picks):
        if n % 7 == 0:
            path = path.upper()  # lookups ignore letter case
        if n % 50 == 0:
            path = "entfernt\\" + path  # an entry whose file is gone
        fields = [("priority", rng.choice(("0.1", "0.3", "0.8", "1.0")))]
        if n % 2 == 0:
            fields.append(("changefreq", rng.choice(("daily", "weekly", "yearly"))))
        if n % 5 == 0:
            fields.append(("lastmod", random_date(rng)))
        if n % 11 == 0:
            fields.append(("pagetitle", "Eigener Titel %d" % n))
        entries.append((path, fields))
    return entries


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out", help="folder of the site (created; must be empty or missing)")
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--large", type=int, default=None, help="pages of several MB (default: files/5000, at least 2)")
    ap.add_argument("--large-mb", type=int, default=4)
    ap.add_argument("--project", help="write a project file without sitemap.html")
    ap.add_argument("--html-project", help="write a project file with sitemap.html")
    ap.add_argument("--fileattr", type=int, default=0, help="per-file attribute entries in the project files")
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    if os.path.exists(out) and os.listdir(out):
        sys.exit("make-site.py: %s ist nicht leer" % out)
    os.makedirs(out, exist_ok=True)
    large = args.large if args.large is not None else max(2, args.files // 5000)
    listed, rng = generate(out, args.files, args.seed, large, args.large_mb)
    entries = attribute_entries(rng, listed, args.fileattr)
    local_path = out + "/"
    for path, html in ((args.project, False), (args.html_project, True)):
        if path:
            name = os.path.basename(path)[:-len(".prj.xml")] if path.endswith(".prj.xml") else "bench"
            with open(path, "w", encoding="utf-8") as f:
                f.write(project_xml(name, local_path, html, entries))
    print("%s: %d Dateien, %d gelistete Seiten/PDFs, %d große Seiten, %d Dateiattribute"
          % (out, args.files, len(listed), large, len(entries)))


if __name__ == "__main__":
    main()
