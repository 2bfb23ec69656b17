#!/usr/bin/env python3
# Fixture tables of the Paradox reader tests, printed as the description the
# pxlib fixture tool writes (testsupport/pxtool/PxFixtureTool.cpp).
import json

ALL_TYPES = [
    {"name": "Назва", "type": "A", "len": 24},
    {"name": "Дата", "type": "D"},
    {"name": "Short", "type": "S"},
    {"name": "Long", "type": "I"},
    {"name": "Cost", "type": "$"},
    {"name": "Num", "type": "N"},
    {"name": "Flag", "type": "L"},
    {"name": "Memo", "type": "M", "len": 15},
    {"name": "Time", "type": "T"},
    {"name": "Stamp", "type": "@"},
    {"name": "Auto", "type": "+"},
    {"name": "Bcd", "type": "#", "len": 2},
    {"name": "Raw", "type": "Y", "len": 6},
]

ALL_ROWS = [
    ["Іванов", "2001-02-03", -5, 123456, 12.5, -3.25, True, "коротко", 3600000,
     "2001-02-03T04:05:06.007", 1, "-12.34", "0102030405ff"],
    [None] * 13,
    ["x", "1899-12-30", 32767, -2147483647, -0.01, 0.1, False, "пам'ять " * 40, 86399999,
     "1900-01-01T00:00:00.000", 2, "5.00", "ff"],
    ["  пробіли  ", "0001-01-01", -32767, 0, 0.0, -1e300, True, None, 1,
     "2026-12-31T23:59:59.999", 3, "0.01", None],
]


def all_types(file, codepage):
    rows = [list(r) for r in ALL_ROWS]
    if codepage == 866:
        # 866 has no Ukrainian letters; the reader's 866 table is Russian.
        rows[0][0] = "Иванов"
        rows[2][7] = "память " * 40
        rows[3][0] = "  пробелы  "
    return {"file": file, "codepage": codepage, "blob": file[:-3] + ".MB", "fields": ALL_TYPES, "rows": rows}


def memos():
    rows = []
    for i in range(300):
        length = [0, 3, 11, 12, 100, 1000, 4000, 5000, 9000][i % 9]
        text = ("Ґрунт №%d " % i) * (length // 10 + 1)
        rows.append([i, text[:length] if length else None])
    return {"file": "Memos.db", "codepage": 1251, "blob": "Memos.mb",
            "fields": [{"name": "N", "type": "I"}, {"name": "Text", "type": "M", "len": 21}], "rows": rows}


def many():
    # Enough rows for a chain of many data blocks.
    rows = [[i, "Вулиця %d" % i, i * 0.5] for i in range(5000)]
    return {"file": "MANY.DB", "codepage": 1251,
            "fields": [{"name": "Code", "type": "I"}, {"name": "Name", "type": "A", "len": 40},
                       {"name": "S", "type": "N"}], "rows": rows}


print(json.dumps({"tables": [all_types("TYPES866.DB", 866), all_types("Types1251.db", 1251), memos(), many()]},
                 ensure_ascii=False))
