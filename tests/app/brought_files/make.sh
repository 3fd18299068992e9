#!/usr/bin/env bash
# Makes the files of this folder as other programs write them, from the
# tool's own files in own/: LibreOffice Calc opens each one as a user would
# (its columns as text, or as its standard columns, which read every number
# as a number) and saves it again with the options a user picks (another
# separator, another character set, quoted cells, through .xlsx and back);
# sort orders the rows as a user's command line does; calc_edit.py deletes,
# inserts and swaps columns in LibreOffice Calc, and types a cell; Gnumeric's
# converter saves with its own separators and quoting; pandas writes its
# index column; column aligns the columns with blanks; Python's text mode
# writes a CR LF file again with CR CR LF; sed types a quote by hand. The
# files are kept; run this by hand only to make them again (it needs
# libreoffice-calc-nogui, python3-uno, gnumeric, python3-pandas and iconv,
# which the tests do not).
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

# Columns as a user edits them in the spreadsheet, its columns as text: the
# reading deleted from the speed-dial list, name and number swapped in the
# extension book, the caller's name deleted from the call history.
edit() {
    /usr/bin/python3 calc_edit.py "$1" "$2" "$as_text" "44,34,$SHIFT_JIS,1,,0,false,true,true" "${@:3}"
}
edit own/book.csv book-no-reading.csv delete-column 3
edit own/ext.csv ext-swapped.csv swap-columns 1 2
edit own/history.csv history-no-name.csv delete-column 5
# A caller's name typed with a quote at its start, and one with a comma:
# the spreadsheet quotes both cells.
edit own/history.csv "$work/quote.csv" set-cell 3 5 '"総務課'
edit "$work/quote.csv" history-quote-cells.csv set-cell 5 5 '総務,課'
# The speed-dial list with its key column as text and the others as the
# standard columns, which read the numbers and the groups as numbers.
calc own/book.csv book-key-text.csv "44,34,$SHIFT_JIS,1,1/2" "44,34,$SHIFT_JIS,1,,0,false,true,true"

# pandas reads the speed-dial list's columns as text below its header
# record and writes it with its index column, whose header cell is empty.
/usr/bin/python3 - <<'PY'
import pandas
book = pandas.read_csv("own/book.csv", skiprows=1, dtype=str, keep_default_na=False, encoding="cp932")
book.to_csv("book-index.csv", encoding="cp932")
PY

# Gnumeric's converter, which reads every column as its standard one: the
# call history with a vertical bar between its columns, the speed-dial list
# with a blank, and both with commas and the converter's own quoting.
gnumeric() {
    ssconvert -E CP932 -I Gnumeric_stf:stf_csvtab -T Gnumeric_stf:stf_assistant \
        -O "separator=$3 charset=CP932 format=preserve" "$1" "$work/gnumeric.txt" 2>/dev/null
    cp "$work/gnumeric.txt" "$2"
}
gnumeric own/history.csv history-bar.csv '|'
gnumeric own/book.csv book-blank.csv "' '"
gnumeric own/book.csv book-gnumeric.csv ,
gnumeric own/history.csv history-gnumeric.csv ,

# The columns aligned with blanks by column, as a user looks at a file.
column -t -s, own/history.csv >history-column.csv

# Each file written again through Python's text mode, which ends every line
# of a CR LF file in CR CR LF.
for kind in book ext history; do
    /usr/bin/python3 -c 'import sys; text = open(sys.argv[1], newline="", encoding="latin-1").read(); open(sys.argv[2], "w", newline="\r\n", encoding="latin-1").write(text)' \
        "own/$kind.csv" "$kind-crcrlf.csv"
done

# A column inserted before the keys in the spreadsheet that reads the
# columns as its standard ones (the header record's line shifts with the
# rows), and the header record's row cleared in the spreadsheet, its columns
# as text.
for kind in book ext history; do
    /usr/bin/python3 calc_edit.py own/$kind.csv $kind-inserted-numbers.csv "$as_standard" \
        "44,34,$SHIFT_JIS,1,,0,false,true,true" insert-column 0
    edit own/$kind.csv $kind-cleared.csv clear-row 0
done

# A quote typed by hand at the start of a cell, closed nowhere: entry 0004's
# name, and the name of the third call.
sed 's/^0004,\([^,]*\),/0004,\1,"/' own/book.csv >book-stray-quote.csv
sed 's/^3,\([^,]*\),\([^,]*\),\([^,]*\),\([^,]*\),/3,\1,\2,\3,\4,"/' own/history.csv >history-stray-quote.csv

# The extension book without its two header lines.
tail -n +3 own/ext.csv >ext-headerless.csv

# The other Japanese encodings, as iconv converts a file (nkf -e, nkf -j
# give the same bytes for these names), and UTF-8 of an editor that read a
# file as Latin-1.
iconv -f CP932 -t EUC-JP-MS own/book.csv >book-euc-jp.csv
iconv -f CP932 -t ISO-2022-JP-3 own/ext.csv >ext-iso-2022-jp.csv
iconv -f LATIN1 -t UTF-8 own/history.csv >history-latin1-utf8.csv

# A column added after each line's CR by line tools: sed, paste and awk
# leave the CR inside the last real column; and each line padded with
# blanks to a width.
for kind in book ext history; do
    sed 's/$/,/' "own/$kind.csv" >"$kind-sed-comma.csv"
done
# A memo after the CR of each line of the speed-dial list.
LC_ALL=C sed "s/\$/,$(printf 'メモ' | iconv -f UTF-8 -t CP932)/" own/book.csv >book-sed-memo.csv
paste -d, own/book.csv /dev/null >book-paste.csv
awk '{ printf "%-80s\n", $0 }' own/history.csv >history-padded.csv
