#!/usr/bin/env python3
"""Writes the repository's corpus (tests/data/corpus/pairs.tsv) as one XLIFF 1.2 file, one trans-unit
per published pair, so `velmora-cli qa` can run over real Persian text.

    bench/corpus_xliff.py tests/data/corpus/pairs.tsv corpus.xlf [--repeat N | --units N]

--repeat writes the pairs N times over (unit ids stay unique), for sizing runs;
--units writes exactly N units, going over the pairs as often as needed.
"""
import argparse
import csv
import itertools
from xml.sax.saxutils import escape, quoteattr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pairs")
    parser.add_argument("out")
    sizing = parser.add_mutually_exclusive_group()
    sizing.add_argument("--repeat", type=int, default=1)
    sizing.add_argument("--units", type=int)
    args = parser.parse_args()

    with open(args.pairs, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter="\t"))[1:]
    with open(args.out, "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write('<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">\n')
        out.write('<file original="pairs.tsv" source-language="en" target-language="fa" datatype="plaintext"><body>\n')
        count = args.units if args.units is not None else args.repeat * len(rows)
        for unit, (origin, source, target) in enumerate(itertools.islice(itertools.cycle(rows), count), 1):
            out.write('<trans-unit id="u%d" resname=%s xml:space="preserve"><source>%s</source>'
                      '<target state="translated">%s</target></trans-unit>\n'
                      % (unit, quoteattr(origin), escape(source), escape(target)))
        out.write("</body></file></xliff>\n")


if __name__ == "__main__":
    main()
