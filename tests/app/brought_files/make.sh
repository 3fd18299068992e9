#!/usr/bin/env bash
# Makes the files of this folder as other programs write them, from the
# tool's own files in own/: LibreOffice Calc opens each one as a user would
# (its columns as text, or as its standard columns, which read every number
# as a number) and saves it again with the options a user picks (another
# separator, another character set, quoted cells, through .xlsx and back);
# sort orders the rows as a user's command line does. The files are kept;
# run this by hand only to make them again (it needs libreoffice-calc-nogui
# and iconv, which the tests do not).
#
# own/ holds the files that the tool writes of the store of
# tests/app/brought_files_test.cpp (its clock at 2026-12-17 09:30): the
# extension book and the call history whole, the speed-dial list with its
# rows 0000-0149 and 9999 alone (a user's list of the entries in use). The
# test checks that they still are.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"  # LibreOffice's profile, made anew

SHIFT_JIS=64
UTF16=65535
# Every column as text (format 2), as far as a file of ours has columns.
text_columns=$(seq -s/ 1 20 | sed 's|\([0-9]*\)|\1/2|g')

# calc IN OUT IMPORT EXPORT: IN opened with the CSV import options IMPORT,
# saved as OUT with the text export options EXPORT.
calc() {
    local in=$1 out=$2 import=$3 export=$4
    rm -rf "$work/in" "$work/out" && mkdir -p "$work/in" "$work/out"
    cp "$in" "$work/in/file.csv"
    soffice --headless --infilter="CSV:$import" \
        --convert-to "csv:Text - txt - csv (StarCalc):$export" --outdir "$work/out" "$work/in/file.csv" >/dev/null
    cp "$work/out/file.csv" "$out"
}

# Separators and quoting: field separator, text delimiter, character set,
# first line, cell formats / ..., quote all text cells, detect special
# numbers, save as shown.
as_text="44,34,$SHIFT_JIS,1,$text_columns"
as_standard="44,34,$SHIFT_JIS,1"
for kind in book ext history; do
    own=own/$kind.csv
    calc "$own" "$kind-tab.csv" "$as_text" "9,34,$SHIFT_JIS,1,,0,false,true,true"
    calc "$own" "$kind-semicolon.csv" "$as_text" "59,34,$SHIFT_JIS,1,,0,false,true,true"
    calc "$own" "$kind-utf16.csv" "$as_text" "9,34,$UTF16,1,,0,false,true,true"
    calc "$own" "$kind-numbers.csv" "$as_standard" "44,34,$SHIFT_JIS,1,,0,false,true,true"
    calc "$own" "$kind-quoted.csv" "$as_standard" "44,34,$SHIFT_JIS,1,,0,true,true,true"
    calc "$own" "$kind-all-quoted.csv" "$as_text" "44,34,$SHIFT_JIS,1,,0,true,true,true"
    # Through a workbook and back, its columns as text.
    rm -rf "$work/in" "$work/out" && mkdir -p "$work/in" "$work/out"
    cp "$own" "$work/in/file.csv"
    soffice --headless --infilter="CSV:$as_text" --convert-to xlsx --outdir "$work/in" "$work/in/file.csv" >/dev/null
    soffice --headless --convert-to "csv:Text - txt - csv (StarCalc):44,34,$SHIFT_JIS,1,,0,false,true,true" \
        --outdir "$work/out" "$work/in/file.xlsx" >/dev/null
    cp "$work/out/file.csv" "$kind-xlsx.csv"
done

# The rows sorted by their third column (the name) and in the reverse order
# of their keys, below the two header lines.
for kind in book ext; do
    { head -n 2 "own/$kind.csv"; tail -n +3 "own/$kind.csv" | LC_ALL=C sort -t, -k3,3; } >"$kind-sorted.csv"
    { head -n 2 "own/$kind.csv"; tail -n +3 "own/$kind.csv" | LC_ALL=C sort -r; } >"$kind-reversed.csv"
done

# The call history with a memo that a user typed after one row's last
# column: the spreadsheet pads every other row with an empty column.
memo=$(printf 'メモ' | iconv -f UTF-8 -t CP932)
sed "5s/\r\$/,$memo\r/" own/history.csv >"$work/memo.csv"
calc "$work/memo.csv" history-memo.csv "$as_text" "44,34,$SHIFT_JIS,1,,0,false,true,true"

# The extension book without its header lines, a memo and a date added to
# the rows of the extensions in use.
tail -n +3 own/ext.csv | sed "/^[0-9]*,[0-9]/s/\r\$/,$memo,2026\/12\/01\r/" >"$work/ext-memo-date.csv"
calc "$work/ext-memo-date.csv" ext-memo-date.csv "$as_standard" "44,34,$SHIFT_JIS,1,,0,false,true,true"

# A list of branch numbers typed without header lines: keys 100-159 and
# four-digit numbers.
for key in $(seq 100 159); do printf '%d,7%03d,支店%d\r\n' "$key" "$key" "$key"; done |
    iconv -f UTF-8 -t CP932 >"$work/branches.csv"
calc "$work/branches.csv" branches.csv "$as_standard" "44,34,$SHIFT_JIS,1,,0,false,true,true"

# Names that a user typed with a comma and with a line break in their cell:
# the spreadsheet quotes those cells, which no row of the tool can keep.
iconv -f CP932 -t UTF-8 own/book.csv |
    sed 's/^0003,\([^,]*\),名前3,/0003,\1,"名前,3",/; s/^0004,\([^,]*\),名前4,/0004,\1,"名前\n4",/' |
    iconv -f UTF-8 -t CP932 >"$work/cells.csv"
calc "$work/cells.csv" book-cells.csv "$as_text" "44,34,$SHIFT_JIS,1,,0,false,true,true"
