#!/usr/bin/python3
# Writes the soil-coefficient workbooks of the import tests, once as .xls
# (python3-xlwt) and once as .xlsx (python3-openpyxl), with the same cells.
import os
import openpyxl
import xlwt

here = os.path.dirname(os.path.abspath(__file__))

books = {
    # Kind "0" in two cases of one name, a text "1,5", a name not held, a
    # pasture row of a farm without pastures, a kind that selects nothing,
    # then an empty row that ends the sheet.
    "agro": [
        ["чорнозем типовий", 1.1, 50, 30, 0],
        ["лучно-чорноземний", "1,5", None, "", "0"],
        ["Піщаний", "1.5", " 2 ", None, 0],
        ["Невідомий ґрунт", 1, 1, 1, 0],
        ["Чорнозем типовий", 8, 8, 8, 1],
        ["Чорнозем типовий", 9, 9, 9, 9],
        [None],
        ["Чорнозем типовий", 7, 7, 7, 0],
    ],
    # A text that is no number in row 3, column 3.
    "agro_bad": [
        ["Чорнозем типовий", 1.2, 51, 31, 0],
        ["Лучно-чорноземний", 1.3, 52, 32, 0],
        ["Піщаний", 1.4, "abc", 33, 0],
    ],
    "agro_empty": [[None], ["Чорнозем типовий", 5, 5, 5, 0]],
}

for name, rows in books.items():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Лист1")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(os.path.join(here, name + ".xls"))
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Лист1"
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                sheet.cell(row=r + 1, column=c + 1, value=v)
    book.save(os.path.join(here, name + ".xlsx"))
