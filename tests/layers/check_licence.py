#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a source file of the project lacks the SPDX licence line at its head (first line, or second after a
"#!" line). Usage: check_licence.py PROJECT_SOURCE_DIR"""
import os
import sys

TAG = "SPDX-License-Identifier: GPL-3.0-or-later"
FOLDERS = ("src", "tests", "bench", "fuzz", "scripts", "cmake", "docs/man")
SKIPPED = ("tests/fixtures", "tests/layers/upward", "fuzz/corpus", "fuzz/dict")
EXTENSIONS = (".cpp", ".h", ".in", ".py", ".sh", ".cmake", ".1")
TOP = ("run", "test", "CMakeLists.txt", ".ci/run")


def is_source(relative):
    name = os.path.basename(relative)
    if name == "CMakeLists.txt" or relative in TOP:
        return True
    extension = os.path.splitext(name)[1]
    return extension in EXTENSIONS or (relative.startswith("scripts/") and extension == "") or \
        relative == "tests/support/run-unprivileged"


def sources(root):
    for relative in TOP:
        if os.path.isfile(os.path.join(root, relative)):
            yield relative
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            rel_base = os.path.relpath(base, root)
            dirs[:] = [d for d in dirs if os.path.join(rel_base, d) not in SKIPPED and not d.startswith(".")]
            for name in files:
                relative = os.path.join(rel_base, name)
                if is_source(relative):
                    yield relative


def main():
    root = sys.argv[1]
    missing = []
    for relative in sorted(set(sources(root))):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
            head = [f.readline() for _ in range(2)]
        if not any(TAG in line for line in head):
            missing.append(relative)
    for relative in missing:
        print(f"{relative}: die Zeile \"{TAG}\" fehlt am Anfang")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
