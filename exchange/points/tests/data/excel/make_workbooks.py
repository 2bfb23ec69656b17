#!/usr/bin/python3
"""Makes vertices.xlsx (openpyxl) and vertices.xls (LibreOffice headless,
converted from the .xlsx) beside this script.

Sheets:
  "Лист1"  four vertex rows, an empty first cell, then a row that must not
           be read; X of row 1 shown with one decimal (the value keeps three),
           row 2 holds its numbers as texts with a decimal comma.
  "Лист2"  three rows, the Z cell of row 3 empty.
  "Лист3"  the first cell empty, data beside it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

SHEET1 = [
    (101, "а", 5432101.125, 1234567.5, 101.25, 0),
    ("102", "б", "5432111,125", "1234577,5", "101,5", "14,14"),
    (103, "", 5432121.75, 1234587.25, 102, 14.2),
    (104.5, "г", 5432131, 1234597, 102.75, 14.15),
    (None, "x", 1, 2, 3, 4),
    (105, "д", 1, 2, 3, 4),
]
SHEET2 = [
    (1, "а", 10, 20, 30, 0),
    (2, "б", 11, 21, 31, 1.41),
    (3, "в", 12, 22, None, 1.41),
    (4, "г", 13, 23, 33, 1.41),
]
SHEET3 = [
    (None, "а", 10, 20, 30, 0),
    (2, "б", 11, 21, 31, 1.41),
]


def fill(ws, rows):
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row, start=1):
            if value is not None:
                ws.cell(row=r, column=c, value=value)


def main():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Лист1"
    fill(ws, SHEET1)
    ws.cell(row=1, column=3).number_format = "0.0"
    fill(wb.create_sheet("Лист2"), SHEET2)
    fill(wb.create_sheet("Лист3"), SHEET3)
    xlsx = os.path.join(HERE, "vertices.xlsx")
    wb.save(xlsx)

    soffice = shutil.which("soffice")
    if not soffice:
        print("soffice not found: vertices.xls left as it is", file=sys.stderr)
        return
    with tempfile.TemporaryDirectory() as tmp:
        profile = "file://" + os.path.join(tmp, "profile")
        subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "xls:MS Excel 97", "--outdir", tmp, xlsx],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(os.path.join(tmp, "vertices.xls"), os.path.join(HERE, "vertices.xls"))


if __name__ == "__main__":
    main()
