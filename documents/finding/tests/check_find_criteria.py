#!/usr/bin/env python3
"""Checks what the find and selection criteria found against this script's
own reading of the same SQLite register.

Each case names a criterion (its select list, tables and fixed join, the
searched columns and the kind of match), the typed value and the keys the
program found. The script reads the candidate rows with sqlite3 (the
criterion's own tables and join, nothing of the program's condition) and
decides the match itself:

- Contains / Prefix: the column holds / begins with the value, letters
  compared through str.casefold; "%", "_", "'" and "\\" are plain
  characters; a Null column never matches; an empty value matches every
  non-Null column.
- Key: the value (trimmed) is a whole number equal to the column.
- EntryText: the column's text equals the whole number written plainly.
- EntryNumber: the column's text, blanks and leading zeros aside, equals
  the whole number; 0 is a text of zeros only ("0", "00"), not an empty one.
- Number: the value read with "," or "." equals the column.
- Date: the value read month.day.year (one separator of ".", "/", "-";
  four-digit year); the column's date-time falls on that day.
- LeaseKind: "оренда" as typed selects no kind or 0; any other text 1.

The value is trimmed first when the criterion trims. The found keys and
the expected keys are compared as multisets of rows.

Usage: check_find_criteria.py <cases.json> <register.sqlite>
"""
import collections
import datetime
import json
import re
import sqlite3
import sys

WHOLE = re.compile(r"^[+-]?[0-9]+$")
DATE = re.compile(r"^([0-9]{1,2})([./-])([0-9]{1,2})\2([0-9]{4})$")


def whole(text):
    text = text.strip()
    return int(text) if WHOLE.match(text) else None


def day(text):
    m = DATE.match(text.strip())
    if not m:
        return None
    try:
        return datetime.date(int(m.group(4)), int(m.group(1)), int(m.group(3)))
    except ValueError:
        return None


def stored_day(value):
    if value is None:
        return None
    return datetime.datetime.strptime(str(value)[:19], "%Y-%m-%d %H:%M:%S").date()


def number(text):
    text = text.strip().replace(",", ".")
    if not re.match(r"^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$", text):
        return None
    return float(text)


def matches(kind, column, value):
    if kind == "LeaseKind":
        if value == "оренда":
            return column is None or column == 0
        return column == 1
    if column is None:
        return False
    if kind == "Contains":
        return value.casefold() in str(column).casefold()
    if kind == "Prefix":
        return str(column).casefold().startswith(value.casefold())
    if kind == "Key":
        n = whole(value)
        return n is not None and column == n
    if kind == "EntryText":
        n = whole(value)
        return n is not None and str(column) == str(n)
    if kind == "EntryNumber":
        n = whole(value)
        if n is None or n < 0:
            return False
        text = str(column).strip()
        if n == 0:
            return text != "" and text.strip("0") == ""
        return text.lstrip("0") == str(n)
    if kind == "Number":
        x = number(value)
        return x is not None and float(column) == x
    if kind == "Date":
        d = day(value)
        return d is not None and stored_day(column) == d
    raise ValueError("unknown match " + kind)


def plain_sql(text):
    # The criteria are written in the SQL Server dialect: [Name] quotes.
    return re.sub(r"\[([^\]]+)\]", r'"\1"', text)


def expected(db, case):
    extra = ", ".join("%s AS vlm_c%d" % (plain_sql(c), i) for i, c in enumerate(case["columns"]))
    sql = "%s, %s %s" % (plain_sql(case["select"]), extra, plain_sql(case["from"]))
    if case["join"]:
        sql += " WHERE " + plain_sql(case["join"])
    cursor = db.execute(sql)
    names = [d[0].lower() for d in cursor.description]
    key_at = [names.index(k.lower()) for k in case["keys"]]
    column_at = [names.index("vlm_c%d" % i) for i in range(len(case["columns"]))]
    value = case["value"].strip() if case["trim"] else case["value"]
    rows = []
    for row in cursor:
        if any(matches(case["match"], row[i], value) for i in column_at):
            rows.append(tuple(row[i] for i in key_at))
    return rows


def main():
    cases = json.load(open(sys.argv[1], encoding="utf-8"))["cases"]
    db = sqlite3.connect("file:%s?mode=ro" % sys.argv[2], uri=True)
    wrong = 0
    matched = 0
    for case in cases:
        want = collections.Counter(expected(db, case))
        got = collections.Counter(tuple(r) for r in case["found"])
        matched += sum(want.values())
        if want != got:
            wrong += 1
            print("%s / %s / %r (%s): missing %s, extra %s" % (
                case["member"], case["criterion"], case["value"], case["match"],
                sorted((want - got).elements()), sorted((got - want).elements())))
    if wrong:
        print("%d of %d cases disagree" % (wrong, len(cases)))
        return 1
    if matched == 0:
        print("no case found a row: the register is not seeded")
        return 1
    print("%d cases agree (%d rows found in all)" % (len(cases), matched))
    return 0


if __name__ == "__main__":
    sys.exit(main())
