#!/usr/bin/python3
"""Checks that vertices.xls and vertices.xlsx hold the rows make_workbooks.py
lays out, read by xlrd, so that the two formats give the tests the same
cells."""
import os
import sys

import xlrd

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_workbooks as made  # noqa: E402


def cells(path, sheet):
    s = xlrd.open_workbook(path).sheet_by_name(sheet)
    return [[s.cell_value(r, c) for c in range(6)] for r in range(s.nrows)]


def expected(rows):
    return [["" if v is None else (float(v) if isinstance(v, (int, float)) else v) for v in row]
            for row in rows]


def main():
    bad = 0
    for suffix in ("xlsx", "xls"):
        path = os.path.join(made.HERE, "vertices." + suffix)
        for sheet, rows in (("Лист1", made.SHEET1), ("Лист2", made.SHEET2), ("Лист3", made.SHEET3)):
            got = cells(path, sheet)
            if got != expected(rows):
                print(f"{path} {sheet}: {got} != {expected(rows)}")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
