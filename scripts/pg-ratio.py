#!/usr/bin/env python3
"""Time of the PostgreSQL test suites against their SQLite twins.

Every database test is written once for both back ends: the suite Db<Name>
runs it on SQLite, Pg<Name> on PostgreSQL, and ctest runs each suite as the
test <folder>.<Suite>. This script runs ctest (or reads the JUnit file of an
earlier run) and prints, over the pairs <folder>.Db<Name> / <folder>.Pg<Name>
that both ran, the sum of the Pg times divided by the sum of the Db times,
the median of the pairs' own ratios and the pairs that cost the most.

  scripts/pg-ratio.py                       # ctest -j8 over the whole build/
  scripts/pg-ratio.py -j8 -L 'pg|db'        # further ctest arguments
  scripts/pg-ratio.py --build other/build   # another build folder
  scripts/pg-ratio.py --junit run.xml       # an earlier ctest --output-junit
  scripts/pg-ratio.py --cost build/Testing/Temporary/CTestCostData.txt
                                            # ctest's mean times of past runs

ctest needs VLM_TEST_PG in the environment for the Pg suites to run.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def run_ctest(build, ctest_args, junit):
    cmd = ["ctest", "--test-dir", build, "--output-junit", junit] + ctest_args
    if not any(a.startswith("-j") or a == "--parallel" for a in ctest_args):
        cmd.append("-j8")
    print("+", " ".join(cmd), file=sys.stderr)
    # Failures are reported by ctest itself; the times still count.
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False)


def read_times(junit):
    """Test name -> seconds, for the tests that ran (not skipped)."""
    times = {}
    for case in ET.parse(junit).getroot().iter("testcase"):
        if case.get("status") not in (None, "run"):
            continue
        if case.find("skipped") is not None:
            continue
        times[case.get("name")] = float(case.get("time", "0"))
    return times


def read_cost(cost):
    """Test name -> mean seconds from ctest's CTestCostData.txt."""
    times = {}
    with open(cost) as f:
        for line in f:
            if line.startswith("---"):
                break
            parts = line.split()
            if len(parts) == 3:
                times[parts[0]] = float(parts[2])
    return times


def pairs(times):
    """(folder.Name, Db seconds, Pg seconds) for every suite run on both."""
    found = []
    for name, db in times.items():
        folder, _, suite = name.rpartition(".")
        if not suite.startswith("Db"):
            continue
        twin = (folder + "." if folder else "") + "Pg" + suite[2:]
        if twin in times:
            found.append((name.replace(".Db", ".", 1) if folder else suite[2:], db, times[twin]))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--junit", help="read this JUnit file instead of running ctest")
    ap.add_argument("--cost", help="read ctest's CTestCostData.txt instead of running ctest")
    ap.add_argument("--keep", help="keep the JUnit file of the run under this name")
    ap.add_argument("--top", type=int, default=15, help="pairs listed (default 15)")
    args, ctest_args = ap.parse_known_args()

    if args.cost:
        times = read_cost(args.cost)
    else:
        junit = args.junit
        if not junit:
            junit = args.keep or os.path.join(tempfile.mkdtemp(prefix="pg-ratio."), "ctest.xml")
            run_ctest(os.path.abspath(args.build), ctest_args, os.path.abspath(junit))
        times = read_times(junit)
    found = pairs(times)
    if not found:
        sys.exit("no Db/Pg suite ran on both back ends (is VLM_TEST_PG set?)")

    db_sum = sum(d for _, d, _ in found)
    pg_sum = sum(p for _, _, p in found)
    ratios = [p / d for _, d, p in found if d > 0]
    pg_all = sum(t for n, t in times.items() if n.rpartition(".")[2].startswith("Pg"))
    print(f"tests run: {len(times)}, their time {sum(times.values()):.1f} s; Pg suites {pg_all:.1f} s")
    print(f"matched Db/Pg pairs: {len(found)}")
    print(f"time Db {db_sum:.1f} s, Pg {pg_sum:.1f} s, ratio Pg/Db {pg_sum / db_sum:.2f}")
    if ratios:
        print(f"median of the pairs' ratios {statistics.median(ratios):.2f}, "
              f"pairs above 1.5: {sum(r > 1.5 for r in ratios)}")
    print(f"\npairs with the most time over 1.5 x Db (top {args.top}):")
    print(f"{'suite':50} {'Db s':>7} {'Pg s':>7} {'ratio':>6}")
    for name, d, p in sorted(found, key=lambda x: x[2] - 1.5 * x[1], reverse=True)[: args.top]:
        print(f"{name:50} {d:7.2f} {p:7.2f} {p / d if d else float('inf'):6.2f}")


if __name__ == "__main__":
    main()
