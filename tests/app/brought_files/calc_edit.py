#!/usr/bin/python3
# Opens a CSV file in LibreOffice Calc as a user would, makes one edit of a
# user's and saves it again: used by make.sh, with Debian's python3-uno.
#
#   calc_edit.py IN OUT IMPORT EXPORT EDIT [ARGUMENTS]
#
# IMPORT and EXPORT are the CSV filter's options (make.sh tells them). The
# edits, with columns and rows counted from 0:
#   delete-column C      the column deleted, the columns after it move left
#   insert-column C      an empty column inserted before column C
#   swap-columns A B     the cells of two columns swapped (cut and pasted)
#   set-cell R C TEXT    the cell's text (in UTF-8) typed in
#   clear-row R          the row's cells cleared (the row stays, empty)
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    source, target, import_options, export_options, edit = sys.argv[1:6]
    arguments = sys.argv[6:]
    pipe = "pbxcalc%d" % os.getpid()
    office = subprocess.Popen(
        ["soffice", "--headless", "--norestore", "--nologo", "--nodefault",
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(1200):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.1)
        if context is None:
            sys.exit("LibreOffice did not start")
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        csv = "Text - txt - csv (StarCalc)"
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
            (prop("FilterName", csv), prop("FilterOptions", import_options), prop("Hidden", True)))
        sheet = document.Sheets.getByIndex(0)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        last_row = cursor.RangeAddress.EndRow
        if edit == "delete-column":
            sheet.Columns.removeByIndex(int(arguments[0]), 1)
        elif edit == "insert-column":
            sheet.Columns.insertByIndex(int(arguments[0]), 1)
        elif edit == "swap-columns":
            a, b = (sheet.getCellRangeByPosition(int(c), 0, int(c), last_row) for c in arguments[:2])
            cells_a, cells_b = a.getDataArray(), b.getDataArray()
            a.setDataArray(cells_b)
            b.setDataArray(cells_a)
        elif edit == "clear-row":
            row = int(arguments[0])
            cells = sheet.getCellRangeByPosition(0, row, cursor.RangeAddress.EndColumn, row)
            cells.clearContents(0x3FF)
        elif edit == "set-cell":
            sheet.getCellByPosition(int(arguments[1]), int(arguments[0])).setString(arguments[2])
        else:
            sys.exit("unknown edit " + edit)
        document.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)),
                            (prop("FilterName", csv), prop("FilterOptions", export_options)))
        document.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()


main()
