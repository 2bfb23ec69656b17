#!/usr/bin/env python3
"""Runs vlm_text_export_samples under three locales, checks that every run
writes the same bytes, decodes each file with iconv from CP1251 and counts
the fields of every line and the columns of the coordinate sheet."""
import os
import subprocess
import sys
import tempfile

LOCALES = ["C", "uk_UA.UTF-8", "de_DE.UTF-8"]


def decoded(path):
    text = subprocess.run(["iconv", "-f", "CP1251", "-t", "UTF-8", path], check=True,
                          capture_output=True).stdout.decode("utf-8")
    assert text == "" or text.endswith("\r\n"), path
    lines = text[:-2].split("\r\n") if text else []
    assert all("\r" not in l and "\n" not in l for l in lines), path
    return lines


def fields(line, sep, end):
    assert line.endswith(end), repr(line)
    return line[: len(line) - len(end)].split(sep)


def check(folder):
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    counts = {0: (" # ", " #   #", 17), 1: (" #", " #", 24), 2: (" #", " # # ", 14), 3: (" #", " # # ", 14),
              4: (" # ", " #   #", 49), 6: ("\t", "\t", 14)}
    for variant, (sep, end, n) in counts.items():
        lines = decoded(os.path.join(folder, "v%d.txt" % variant))
        expect(lines, "variant %d wrote no line" % variant)
        for line in lines:
            expect(len(fields(line, sep, end)) == n, "variant %d: %r" % (variant, line))
    v5 = decoded(os.path.join(folder, "v5.txt"))
    expect(len(v5[0].split("\t")) == 47, "variant 5 header")
    expect(len(v5) > 1, "variant 5 wrote no holder")
    for line in v5[1:]:
        expect(len(line.split("\t")) == 49 and line.endswith("\t\t"), "variant 5: %r" % line)
    v7 = decoded(os.path.join(folder, "v7.txt"))
    expect(len(v7[0].split("\t")) == 12, "variant 7 header")
    for line in v7[1:]:
        expect(len(fields(line, "\t", "\t")) == 12, "variant 7: %r" % line)

    sheet = decoded(os.path.join(folder, "sheet.txt"))
    header = [l for l in sheet if l.startswith("|  №")]
    expect(header, "sheet without header")
    bars = [i for i, ch in enumerate(header[0]) if ch == "|"]
    for line in sheet:
        if line.startswith("-") or line.startswith("|"):
            expect(len(line) == 74, "sheet line of %d: %r" % (len(line), line))
        if line.startswith("|") and line[1:5].strip().isdigit():
            expect([i for i, ch in enumerate(line) if ch == "|"] == bars, "sheet bars: %r" % line)
    expect(sheet.count("") == 2, "sheet blocks")

    arc = decoded(os.path.join(folder, "arcinfo.txt"))
    expect(arc[-1] == "    END" and arc.count("    END") == 3, "arcinfo ends")
    for line in decoded(os.path.join(folder, "points.txt")):
        expect(len(fields(line, ",", ",")) == 4, "points: %r" % line)
    return failures


def main():
    program = sys.argv[1]
    runs = []
    with tempfile.TemporaryDirectory() as root:
        for loc in LOCALES:
            folder = os.path.join(root, loc)
            os.mkdir(folder)
            env = dict(os.environ, LC_ALL=loc, LANG=loc)
            subprocess.run([program, folder], check=True, env=env)
            runs.append({name: open(os.path.join(folder, name), "rb").read()
                         for name in sorted(os.listdir(folder))})
        failures = check(os.path.join(root, LOCALES[0]))
    for loc, run in zip(LOCALES[1:], runs[1:]):
        for name, data in run.items():
            if data != runs[0][name]:
                failures.append("%s differs under %s" % (name, loc))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
