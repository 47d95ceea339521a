#!/usr/bin/env python3
"""Refuses an include that breaks the layer rule.

Usage: check-layers.py TABLE SOURCE_ROOT [STAMP]

TABLE holds one line per folder, "folder: folder folder ...", naming the folders whose headers
the folder's own code may include (the build writes it from cmake/Layers.cmake). Every
'#include "..."' line of every C++ file under a folder of the table is checked: the included
header must lie in the file's own folder or in one the table allows. The application object's
glue (files named AppDelegate+Subsystem.cpp) belongs to the application layer wherever it sits,
so it is checked as a file of app/. Exits 1 and names every refused include; with STAMP, touches
it when all is well, so that the build runs the check again only when a source changed.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
GLUE_PREFIX = "AppDelegate+"
APP_LAYER = "app"


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, uses = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: folders it may include'")
            table[folder.strip()] = set(uses.split())
    return table


def folder_of(relative, table):
    """The longest folder of the table that holds `relative`, or None."""
    best = None
    for folder in table:
        if relative == folder or relative.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def layer_of(relative, table):
    if os.path.basename(relative).startswith(GLUE_PREFIX) and APP_LAYER in table:
        return APP_LAYER
    return folder_of(relative, table)


def violations(table, root):
    found = []
    for folder in sorted(table):
        top = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                layer = layer_of(relative, table)
                if layer != folder and folder_of(relative, table) != folder:
                    continue  # a deeper folder of the table checks it
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    included = match.group(1)
                    target = folder_of(included, table)
                    if target is None or target == layer or target in table[layer]:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f'{relative}:{line}: "{included}": {layer}/ may not include '
                                 f"{target}/ (allowed: {' '.join(sorted(table[layer])) or 'none'})")
    return found


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    table = read_table(argv[1])
    found = violations(table, argv[2])
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f"check-layers: {len(found)} include(s) break the layer rule (cmake/Layers.cmake)",
              file=sys.stderr)
        return 1
    if len(argv) == 4:
        with open(argv[3], "w", encoding="utf-8") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
