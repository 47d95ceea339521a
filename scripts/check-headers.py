#!/usr/bin/env python3
"""Checks that every header of the tree compiles on its own.

Each header is compiled alone (a file holding only its #include, -fsyntax-only) with the flags
of a source file of its own folder, or of the nearest folder above that has one, taken from the
build's compile_commands.json. Usage: check-headers.py BUILD_DIR [JOBS]
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1])
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2

with open(os.path.join(build, "compile_commands.json")) as f:
    commands = json.load(f)

# The flags of a C++ source of each folder (the one with the most, so that a folder whose
# sources belong to several targets lends the fullest), the source and output left out.
flags_by_folder = {}
for entry in commands:
    source = os.path.realpath(entry["file"])
    if not source.endswith(".cpp") or not source.startswith(root + os.sep):
        continue
    folder = os.path.dirname(os.path.relpath(source, root))
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = word != "-c"
        elif word in ("-MD", "-MMD") or os.path.realpath(os.path.join(entry["directory"], word)) == source:
            pass
        else:
            kept.append(word)
    if folder not in flags_by_folder or len(kept) > len(flags_by_folder[folder][1]):
        flags_by_folder[folder] = (entry["directory"], kept)


# For a folder without sources of its own above it (tests/support, the benchmarks when they are
# not built): the fullest flags of the whole build.
fullest = max(flags_by_folder.values(), key=lambda found: len(found[1]), default=None)


def flags_for(header):
    folder = os.path.dirname(header)
    while folder:
        if folder in flags_by_folder:
            return flags_by_folder[folder]
        folder = os.path.dirname(folder)
    return flags_by_folder.get("", fullest)


headers = subprocess.run(["git", "-C", root, "ls-files", "*.h"], check=True,
                         capture_output=True, text=True).stdout.split()
scratch = tempfile.mkdtemp(prefix="fb-headers-")


def check(header):
    found = flags_for(header)
    if not found:
        return header, "no source file to take the flags from"
    directory, words = found
    probe = os.path.join(scratch, header.replace("/", "_") + ".cpp")
    with open(probe, "w") as f:
        f.write('#include "%s"\n' % header)
    result = subprocess.run(words + ["-fsyntax-only", probe], cwd=directory,
                            capture_output=True, text=True)
    return header, None if result.returncode == 0 else result.stderr[:3000]


failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for header, problem in pool.map(check, headers):
        if problem:
            failed += 1
            print("%s does not compile alone:\n%s" % (header, problem), file=sys.stderr)
for name in os.listdir(scratch):
    os.unlink(os.path.join(scratch, name))
os.rmdir(scratch)
print("%d of %d headers compile alone" % (len(headers) - failed, len(headers)))
sys.exit(1 if failed else 0)
