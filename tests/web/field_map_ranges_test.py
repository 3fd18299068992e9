"""Runs the range search of the field map on the factory image, as the
target fieldmap-ranges does, and compares what it writes with the committed
web/field_map.def. A difference names the lines of the committed file that
the search writes otherwise, shows them as a diff, and gives the command
that writes the file anew.

    field_map_ranges_test.py --search FIELDMAP-SEARCH --source DIR --build DIR
"""
import argparse
import difflib
import os
import subprocess
import sys

DEF_FILE = "web/field_map.def"


def differing_lines(committed, searched):
    """The committed file's lines that the search writes otherwise, as
    texts: "line 7", "lines 7-9", and for lines that only the search writes
    "a line after 7", "2 lines after 7"."""
    named = []
    matcher = difflib.SequenceMatcher(None, committed, searched, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        if i2 == i1:
            added = j2 - j1
            named.append("%s after %d" % ("a line" if added == 1 else "%d lines" % added, i1))
        elif i2 == i1 + 1:
            named.append("line %d" % i2)
        else:
            named.append("lines %d-%d" % (i1 + 1, i2))
    return named


def rerun_command(source, build):
    build = os.path.abspath(build)
    relative = os.path.relpath(build, os.path.abspath(source))
    folder = build if relative.startswith("..") else relative
    return "cmake --build %s --target fieldmap-ranges" % folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--search", required=True, help="the fieldmap-search program")
    parser.add_argument("--source", required=True, help="the project folder")
    parser.add_argument("--build", required=True, help="the build folder")
    args = parser.parse_args()

    run = subprocess.run([args.search], stdout=subprocess.PIPE, check=False)
    if run.returncode != 0:
        print("%s ended with %d" % (args.search, run.returncode))
        return 1
    with open(os.path.join(args.source, DEF_FILE), "rb") as f:
        committed_bytes = f.read()
    if run.stdout == committed_bytes:
        return 0

    # Latin-1 keeps every byte, so that any difference is one of lines.
    committed = committed_bytes.decode("latin-1").splitlines(keepends=True)
    searched = run.stdout.decode("latin-1").splitlines(keepends=True)
    print("%s differs from the range search on the factory image: %s." %
          (DEF_FILE, ", ".join(differing_lines(committed, searched))))
    print("Write it anew with\n    %s\nand commit the changed file." % rerun_command(args.source, args.build))
    print()
    sys.stdout.writelines(difflib.unified_diff(committed, searched, DEF_FILE + " (committed)",
                                               DEF_FILE + " (searched)", n=1))
    return 1


if __name__ == "__main__":
    sys.exit(main())
