#!/usr/bin/env python3
"""Writes delimited tables of one shape each, for timing a read and write beside other tools.

    python3 bench/table_shapes.py --out DIR [--rows N]

numeric.csv  10 columns of random whole numbers 0..99,999 (each value repeats about ten times)
unique.csv   6 columns of texts that each appear once
few.csv      12 columns drawn from ten short values
long.csv     an id and two texts of about 200 characters (a quarter of the rows)
wide.csv     2,000 columns of numbers 0..999 (5,000 rows)

With the default 1,000,000 rows the files hold 40 to 100 MB each. A fixed seed makes the same
files every time.
"""
import argparse
import os
import random
import string


def write(path, header, make_row, rows):
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(','.join(header) + '\n')
        for i in range(rows):
            f.write(make_row(i) + '\n')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--rows', type=int, default=1000000)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rows = args.rows
    rng = random.Random(7)
    out = lambda name: os.path.join(args.out, name)

    write(out('numeric.csv'), ['c%d' % k for k in range(10)],
          lambda i: ','.join(str(rng.randrange(100000)) for _ in range(10)), rows)
    write(out('unique.csv'), ['c%d' % k for k in range(6)],
          lambda i: ','.join('%s%d_%d' % (rng.choice(string.ascii_lowercase), i, k) for k in range(6)), rows)
    few = ['red', 'green', 'blue', 'yes', 'no', 'north', 'south', 'A', 'B', 'C']
    write(out('few.csv'), ['c%d' % k for k in range(12)],
          lambda i: ','.join(rng.choice(few) for _ in range(12)), rows)
    words = ['lorem', 'ipsum', 'dolor', 'sit', 'amet', 'consectetur', 'adipiscing', 'elit', 'sed', 'do', 'tempor']
    sentence = lambda: ' '.join(rng.choice(words) for _ in range(30))
    write(out('long.csv'), ['id', 'a', 'b'], lambda i: '%d,%s,%s' % (i, sentence(), sentence()), rows // 4)
    write(out('wide.csv'), ['c%d' % k for k in range(2000)],
          lambda i: ','.join(str(rng.randrange(1000)) for _ in range(2000)), max(1, rows // 200))


if __name__ == '__main__':
    main()
