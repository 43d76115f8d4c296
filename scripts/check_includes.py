#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a higher layer.

The layers, lowest first, are LAYERS below: each line is one layer of one or more folders
under src/ (a folder's sub-folders belong to it unless listed themselves). A file may include
headers of its own layer and of the layers below it. Tests (*_test.cc) and the shared test
helpers (src/testing/) may include any layer: a test may drive its module through the ones
above it, as the printout tests print plot screens.

Usage: scripts/check_includes.py [SRC]   (SRC defaults to the repository's src/)
"""
import pathlib
import re
import sys

LAYERS = """
platform platform/graphics
platform/toolkit
platform/terminal
params
sim
title
plot
printout
study
report
app dialogs
figures
cli
.
""".split("\n")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_ranks():
    ranks = {}
    for rank, line in enumerate(l for l in LAYERS if l.strip()):
        for folder in line.split():
            ranks[folder] = rank
    return ranks


def folder_rank(ranks, folder):
    """The rank of `folder` (a path under src/, "." for src/ itself): its own or that of the
    nearest listed folder above it; None when none is listed."""
    parts = [] if folder == "." else folder.split("/")
    for n in range(len(parts), 0, -1):
        key = "/".join(parts[:n])
        if key in ranks:
            return ranks[key]
    return ranks.get(".") if not parts else None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    ranks = layer_ranks()
    names = {r: " ".join(l.split()) for r, l in enumerate(l for l in LAYERS if l.strip())}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cc", ".h") or not path.is_file():
            continue
        rel = path.relative_to(src)
        folder = rel.parent.as_posix()
        if path.name.endswith("_test.cc") or folder == "testing" or folder.startswith("testing/"):
            continue
        rank = folder_rank(ranks, folder)
        if rank is None:
            faults.append(f"src/{rel}: its folder is in no layer (add it to LAYERS in {sys.argv[0]})")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            header = pathlib.PurePosixPath(match.group(1))
            if not (src / header).is_file():
                continue  # a header beside the file or outside src/
            target = folder_rank(ranks, header.parent.as_posix())
            if target is not None and target > rank:
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"src/{rel}:{line}: includes {header} of the higher layer "
                              f"'{names[target]}' (this file is in '{names[rank]}')")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
