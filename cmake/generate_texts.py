#!/usr/bin/env python3
"""Turns a table of the system's own texts, written in UTF-8, into CP932 bytes.

The table (DIR/texts.def) holds one text a line:

    // a comment
    TEXT(NAME, "text with C escapes\\r\\n")

A text may be written as several adjacent literals on its line. The escapes
are \\\\ \\" \\' \\? \\a \\b \\f \\n \\r \\t \\v, \\0 and \\xHH (exactly two hex digits);
they stand for the bytes they name. Every other character is converted from
UTF-8 to CP932 by the iconv program, which fails on a character CP932 lacks.

Writes DIR/texts.h (declarations with their sizes) and DIR/texts.cpp (the one
definition of each text) into the output folder, so that every translation
unit, whatever its execution character set, sees the same bytes.
"""
import re
import subprocess
import sys

SIMPLE_ESCAPES = {'\\': 0x5C, '"': 0x22, "'": 0x27, '?': 0x3F, 'a': 0x07, 'b': 0x08,
                  'f': 0x0C, 'n': 0x0A, 'r': 0x0D, 't': 0x09, 'v': 0x0B, '0': 0x00}
LINE = re.compile(r'^\s*TEXT\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*(.*)\)\s*$')


def fail(where, message):
    sys.exit(f'{where}: {message}')


def parse_literals(body, where):
    """The pieces of a line's literals: str for text, int for an escaped byte."""
    pieces, i, n = [], 0, len(body)
    while i < n:
        if body[i].isspace():
            i += 1
            continue
        if body[i] != '"':
            fail(where, 'expected a string literal')
        i += 1
        run = []
        while True:
            if i >= n:
                fail(where, 'unterminated string literal')
            c = body[i]
            if c == '"':
                i += 1
                break
            if c == '\\':
                if i + 1 >= n:
                    fail(where, 'escape at the end of the line')
                e = body[i + 1]
                if e == 'x':
                    digits = body[i + 2:i + 4]
                    if not re.fullmatch(r'[0-9A-Fa-f]{2}', digits):
                        fail(where, r'\x takes exactly two hex digits')
                    value, i = int(digits, 16), i + 4
                elif e in SIMPLE_ESCAPES:
                    value, i = SIMPLE_ESCAPES[e], i + 2
                else:
                    fail(where, f'unknown escape \\{e}')
                if run:
                    pieces.append(''.join(run))
                    run = []
                pieces.append(value)
                continue
            run.append(c)
            i += 1
        if run:
            pieces.append(''.join(run))
    return pieces


def to_cp932(texts, source):
    """Converts the text pieces in one iconv run (a piece never holds a newline)."""
    if not texts:
        return []
    joined = '\n'.join(texts).encode('utf-8')
    run = subprocess.run(['iconv', '-f', 'UTF-8', '-t', 'CP932'], input=joined, capture_output=True)
    if run.returncode != 0:
        fail(source, 'a text holds a character that CP932 cannot encode: ' +
             run.stderr.decode('utf-8', 'replace').strip())
    parts = run.stdout.split(b'\n')
    if len(parts) != len(texts):
        fail(source, 'conversion changed the number of texts')
    return parts


def c_literal(data):
    """A C string literal of the bytes, every byte outside plain ASCII as an
    octal escape (three digits, so that no following digit joins it)."""
    out = []
    for b in data:
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            out.append(chr(b))
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: generate_texts.py TABLE OUTPUT_DIR INCLUDE_NAME')
    source, out_dir, include_name = sys.argv[1:]
    entries, names = [], set()
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            where = f'{source}:{number}'
            stripped = line.strip()
            if not stripped or stripped.startswith('//'):
                continue
            m = LINE.match(line.rstrip('\n'))
            if not m:
                fail(where, 'expected TEXT(NAME, "...")')
            name = m.group(1)
            if name in names:
                fail(where, f'{name} is defined twice')
            names.add(name)
            entries.append((name, parse_literals(m.group(2), where)))

    texts = [p for _, pieces in entries for p in pieces if isinstance(p, str)]
    converted = iter(to_cp932(texts, source))
    header = [f'// Generated from {include_name}.def by cmake/generate_texts.py: do not edit.',
              '#pragma once', '']
    body = [f'// Generated from {include_name}.def by cmake/generate_texts.py: do not edit.',
            f'#include "{include_name}.h"', '']
    for name, pieces in entries:
        data = b''.join(next(converted) if isinstance(p, str) else bytes([p]) for p in pieces)
        header.append(f'extern const char {name}[{len(data) + 1}];')
        body.append(f'const char {name}[{len(data) + 1}] = {c_literal(data)};')
    for suffix, lines in (('.h', header), ('.cpp', body)):
        path = f'{out_dir}/texts{suffix}'
        with open(path, 'w', encoding='ascii') as new:
            new.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
