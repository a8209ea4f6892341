#!/usr/bin/env python3
"""Writes the children file of kinora -b: the population file's individual line
of each child of the table, in table order (the later line when an ID occurs
twice, as kinora reads the population).

  children_file.py --table=children.tsv --population=population.txt --output=children.txt
"""

import argparse
import re
import sys

FIELD_SEPARATORS = re.compile(rb"[ \t\n\r]+")


def table_children(path):
    children = []
    with open(path, "rb") as table:
        for line in table:
            fields = [field for field in FIELD_SEPARATORS.split(line) if field]
            if fields and not fields[0].startswith(b"#"):
                children.append(fields[0])
    return children


def individual_lines(path, wanted):
    lines = {}
    with open(path, "rb") as population:
        for line in population:
            if line.startswith(b"individual "):
                fields = FIELD_SEPARATORS.split(line, maxsplit=2)
                if len(fields) >= 2 and fields[1] in wanted:
                    lines[fields[1]] = line if line.endswith(b"\n") else line + b"\n"
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--population", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    children = table_children(args.table)
    lines = individual_lines(args.population, set(children))
    missing = [child.decode(errors="replace") for child in children if child not in lines]
    if missing:
        sys.exit(f"children_file.py: not in {args.population}: {', '.join(missing)}")
    with open(args.output, "wb") as out:
        for child in children:
            out.write(lines[child])


if __name__ == "__main__":
    main()
