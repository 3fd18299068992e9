#!/usr/bin/env python3
"""Checks that the libraries of the tree stand on each other one way.

Each folder of the tree may use only itself and the folders below it:

    platform <- engine <- handlers, phonebook <- link, web <- app <- testing

(the handlers and the phone book both stand on the engine; the web editor on
the link and the handlers; testing/, the process reset and the fakes of the
seams, which only the tests, the fuzz targets and the benchmarks link, on the
application). Three things are checked against that order:

- the includes of every source file of a folder ("#include "FOLDER/...""),
  and those of every folder of tests/ against the place of the code it tests
  (TEST_PLACES): a test of tests/engine/ includes the engine and what is
  below it, the fixtures of testing/ and tests/support/, the tests' own text
  table and the files of its own folder, nothing else of the tree;
- the link lines of the folders' libraries (the pbx_ targets they link),
- the symbols that each library's archive takes from the others: a symbol
  that a library uses and does not define must be defined, if by any of the
  libraries, by one below it.

The one use upward is the plug-in point of the handlers: the engine takes the
list of handler blocks, RegisteredHandlerBlocks(), which the handlers define.

Usage (tests/layers/CMakeLists.txt runs it as the test Layers.OneWay):

    layer_order.py --list-folders
    layer_order.py --source DIR --nm NM --links FILE [--archive TARGET=FILE]...

--list-folders names the folders of the order, one a line. FILE of --links
holds a line TARGET=NAME,NAME... for each library that the build defines in
those folders and their subfolders: the pbx_ targets that it links. Each of
them must have its place in TARGET_FOLDER, and each of TARGET_FOLDER must be
among them. The check exits 1 and lists every use against the order, each
include as FILE:LINE, 0 when there is none.
"""

import argparse
import pathlib
import re
import subprocess
import sys

# The folders each folder stands on directly; it may also use whatever those
# stand on.
STANDS_ON = {
    "platform": [],
    "engine": ["platform"],
    "handlers": ["engine"],
    "phonebook": ["engine"],
    "link": ["phonebook"],
    "web": ["link", "handlers"],
    "app": ["web"],
    "testing": ["app"],
}

# The library targets of the folders (and of their subfolders: the Qt
# implementations of the platform, the widgets of the application).
TARGET_FOLDER = {
    "pbx_platform": "platform",
    "pbx_platform_qt": "platform",
    "pbx_engine": "engine",
    "pbx_handlers": "handlers",
    "pbx_console": "handlers",
    "pbx_phonebook": "phonebook",
    "pbx_link": "link",
    "pbx_web": "web",
    "pbx_app": "app",
    "pbx_app_widgets": "app",
    "pbx_process_reset": "testing",
    "pbx_fakes": "testing",
}

# The place in the order of each folder of tests/ that holds C++ sources: the
# folder of the code its tests test. The widget tests test app/widgets/; the
# shared fixtures, the test-support programs and the fuzz targets stand on
# every library, as testing/ does; the text tables' tests on none.
TEST_PLACES = {
    "platform": "platform",
    "engine": "engine",
    "handlers": "handlers",
    "phonebook": "phonebook",
    "link": "link",
    "web": "web",
    "app": "app",
    "gui": "app",
    "testing": "testing",
    "support": "testing",
    "tools": "testing",
    "fuzz": "testing",
    "text_tables": "platform",
}

# What every test may include besides the code below its place: the fixtures
# of testing/ and tests/support/, and the tests' own text table.
TEST_FIXTURES = ("testing/", "tests/support/", "tests/texts.h")

# The functions that a folder may take from one above it, by name; each is a
# function of no arguments outside any namespace.
PLUG_INS = {("engine", "handlers"): ["RegisteredHandlerBlocks"]}

SOURCE_SUFFIXES = {".h", ".cpp", ".inc", ".def"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def below(folder):
    """The folders that `folder` stands on, directly or not."""
    found = set()
    todo = list(STANDS_ON[folder])
    while todo:
        lower = todo.pop()
        if lower not in found:
            found.add(lower)
            todo.extend(STANDS_ON[lower])
    return found


def may_use(folder, other):
    return other == folder or other in below(folder)


def sources(folder):
    return [p for p in sorted(folder.rglob("*")) if p.suffix in SOURCE_SUFFIXES and p.is_file()]


def includes(path):
    """(line number, included path) of every quoted include of a file."""
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def code_include_problem(folder, included, top_folders):
    """Why a file of the code folder `folder` may not include `included`."""
    other = included.partition("/")[0]
    if "/" in included and other in top_folders and not may_use(folder, other):
        return f"{folder}/ includes {other}/"
    return None


def test_include_problem(folder, included, top_folders):
    """Why a file of tests/`folder` may not include `included`."""
    if included.startswith(TEST_FIXTURES) or included.startswith(f"tests/{folder}/"):
        return None
    if included.startswith("tests/"):
        return f"tests/{folder}/ includes {included}, a file of other tests"
    other = included.partition("/")[0]
    place = TEST_PLACES[folder]
    if "/" in included and other in top_folders and not may_use(place, other):
        return f"tests/{folder}/ (the tests of {place}/) includes {other}/"
    return None


def check_includes(source):
    problems = []
    top_folders = {p.name for p in source.iterdir() if p.is_dir()}
    checked = [(source / folder, folder, code_include_problem) for folder in STANDS_ON]
    tests = source / "tests"
    for folder in sorted(p for p in tests.iterdir() if p.is_dir()) if tests.is_dir() else []:
        if folder.name in TEST_PLACES:
            checked.append((folder, folder.name, test_include_problem))
        elif sources(folder):
            problems.append(f"{folder.relative_to(source)}/ holds sources but has no place in TEST_PLACES")
    for root, folder, problem_of in checked:
        for path in sources(root):
            for number, included in includes(path):
                problem = problem_of(folder, included, top_folders)
                if problem:
                    problems.append(f"{path.relative_to(source)}:{number}: {problem}")
    return problems


def check_links(links):
    problems = []
    for target, names in links.items():
        folder = TARGET_FOLDER[target]
        for name in names:
            other = TARGET_FOLDER.get(name)
            if other is None:
                problems.append(f"{target} links {name}, which is no library of the order")
            elif not may_use(folder, other):
                problems.append(f"{target} ({folder}/) links {name} ({other}/)")
    return problems


def archive_symbols(nm, archive):
    """The symbols an archive defines (strongly, and at all) and those it uses."""
    output = subprocess.run([nm, "-P", "-g", archive], check=True, capture_output=True, text=True).stdout
    strong, defined, used = set(), set(), set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            used.add(name)
        else:
            defined.add(name)
            if kind in "TDBRC":
                strong.add(name)
    return strong, used - defined


def linker_name(function):
    """The symbol of a C++ function of no arguments outside any namespace."""
    return f"_Z{len(function)}{function}v"


def symbol_problems(symbols):
    """The uses against the order, from {target: (strong, used)}."""
    problems = []
    owner = {}
    for target, (strong, _) in symbols.items():
        for name in strong:
            owner[name] = target
    for target, (_, used) in symbols.items():
        folder = TARGET_FOLDER[target]
        for name in sorted(used):
            other_target = owner.get(name)
            if other_target is None:
                continue
            other = TARGET_FOLDER[other_target]
            if may_use(folder, other):
                continue
            if name in {linker_name(f) for f in PLUG_INS.get((folder, other), [])}:
                continue
            problems.append(f"{target} ({folder}/) uses {name} of {other_target} ({other}/)")
    return problems


def check_symbols(nm, archives):
    return symbol_problems({target: archive_symbols(nm, path) for target, path in archives.items()})


def pairs(values):
    result = {}
    for value in values:
        key, _, rest = value.partition("=")
        if key not in TARGET_FOLDER:
            sys.exit(f"{key}: a library that has no place in TARGET_FOLDER")
        result[key] = rest
    return result


def read_links(path):
    lines = path.read_text(encoding="utf-8").split()
    links = {target: [n for n in names.split(",") if n] for target, names in pairs(lines).items()}
    missing = sorted(set(TARGET_FOLDER) - set(links))
    if missing:
        sys.exit(f"{path}: no link line of {', '.join(missing)}")
    return links


def main():
    parser = argparse.ArgumentParser(description="Checks that the layers depend one way.")
    parser.add_argument("--list-folders", action="store_true")
    parser.add_argument("--source", type=pathlib.Path)
    parser.add_argument("--nm")
    parser.add_argument("--links", type=pathlib.Path)
    parser.add_argument("--archive", action="append", default=[])
    args = parser.parse_args()
    if args.list_folders:
        print("\n".join(STANDS_ON))
        return 0
    if not (args.source and args.nm and args.links):
        parser.error("--source, --nm and --links are needed")

    links = read_links(args.links)
    problems = check_includes(args.source) + check_links(links) + check_symbols(args.nm, pairs(args.archive))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} uses against the order of the layers")
        return 1
    print("every include, link and symbol follows the order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
