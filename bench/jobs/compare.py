#!/usr/bin/env python3
"""Checks that CSV outputs of one job hold the same header and the same rows, in any order.

Numbers are compared to 12 significant digits (tools print a division's quotient with
different precision) and an empty pivot cell counts as 0 (a sum over no rows). The rows of
each file are folded into an order-free digest (count and sum of row hashes), so files of ten
million rows are checked in constant memory.

usage: compare.py FILE FILE [FILE ...]      exit 1 when any differs from the first
"""

import csv
import hashlib
import sys


def norm(field):
    if field == "":
        return "0"
    try:
        return "%.12g" % float(field)
    except ValueError:
        return field


def digest(path):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        header = next(reader)
        # columns in name order, so a pivot's columns may come in any order
        order = sorted(range(len(header)), key=lambda i: (i != 0, header[i]))
        count, total = 0, 0
        for row in reader:
            key = "\x1f".join(norm(row[i]) if i < len(row) else "0" for i in order)
            total += int.from_bytes(hashlib.blake2b(key.encode(), digest_size=8).digest(), "little")
            count += 1
        return [header[i] for i in order], count, total % (1 << 64)


def main():
    files = sys.argv[1:]
    if len(files) < 2:
        sys.exit(__doc__)
    first = digest(files[0])
    ok = True
    for path in files[1:]:
        d = digest(path)
        if d != first:
            ok = False
            why = "header" if d[0] != first[0] else "rows (%d vs %d)" % (d[1], first[1])
            print("DIFFERS %s from %s: %s" % (path, files[0], why))
    print("same: %d rows" % first[1] if ok else "")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
