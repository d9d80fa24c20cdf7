#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a source file includes a header of a layer above its own.

    check_includes.py SRC_FOLDER

Layers from the bottom up: base, project, generation, shell, ui, app; cli sits on base, project and
generation. An include names its layer by its first folder ("generation/SitemapRun.h"); headers
outside the layer folders (libraries, the generated Version.h) are not checked. A folder of SRC_FOLDER
that is no known layer fails too, so that a new layer is placed here before it is used.
"""
import pathlib
import re
import sys

STACK = ["base", "project", "generation", "shell", "ui", "app"]
MAY_INCLUDE = {layer: set(STACK[: i + 1]) for i, layer in enumerate(STACK)}
MAY_INCLUDE["cli"] = {"base", "project", "generation", "cli"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')


def upward_includes(src):
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        allowed = MAY_INCLUDE.get(folder.name)
        if allowed is None:
            yield f"{folder}: kein bekannter Layer (in {pathlib.Path(__file__).name} eintragen)"
            continue
        for file in sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp")):
            for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in MAY_INCLUDE and match.group(1) not in allowed:
                    yield f"{file}:{number}: {folder.name} darf {line.strip()} nicht einbinden"


def main():
    faults = list(upward_includes(pathlib.Path(sys.argv[1])))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
