#!/usr/bin/env python3
"""Joins kinora's shard outputs, in shard order, into the output of one run.

Each shard's output ends with an empty line and its own "#mean sample size: "
line; those two lines are dropped, and one closing pair is written with the
mean over all shards, computed from the loci sums and counts that each shard
wrote with -w and printed as kinora prints a double (six significant digits).

  merge_shards.py --output results.txt --results 0.txt 1.txt --tallies 0.tally 1.tally
"""

import argparse
import sys

MEAN_PREFIX = "#mean sample size: "


class MergeError(Exception):
    pass


def shard_body(path):
    """The shard's lines before its closing empty line and mean line."""
    with open(path, "rb") as shard:
        lines = shard.read().split(b"\n")
    # The text ends with "\n\n#mean sample size: X\n": the last three pieces
    # of the split are the empty line, the mean line and "".
    if len(lines) < 3 or lines[-1] != b"" or lines[-3] != b"" or not lines[-2].startswith(MEAN_PREFIX.encode()):
        raise MergeError(f"{path}: does not end with an empty line and a '{MEAN_PREFIX.strip()}' line")
    return b"".join(line + b"\n" for line in lines[:-3])


def read_tally(path):
    """The loci sum and count of one shard: one line 'sum<TAB>count'."""
    with open(path) as tally:
        text = tally.read()
    fields = text.split("\t")
    if not text.endswith("\n") or len(fields) != 2:
        raise MergeError(f"{path}: expected one line 'sum<TAB>count', found {text!r}")
    try:
        return int(fields[0]), int(fields[1])
    except ValueError:
        raise MergeError(f"{path}: expected whole numbers, found {text!r}") from None


def format_mean(total, count):
    """The mean as C++ streams print a double by default (%g); 0 / 0 prints as -nan."""
    if count == 0:
        return "-nan"
    return "%g" % (float(total) / float(count))


def merge(result_paths, tally_paths):
    if len(result_paths) != len(tally_paths):
        raise MergeError(f"{len(result_paths)} result files but {len(tally_paths)} tally files")
    body = b"".join(shard_body(path) for path in result_paths)
    total = 0
    count = 0
    for path in tally_paths:
        shard_total, shard_count = read_tally(path)
        total += shard_total
        count += shard_count
    return body + b"\n" + (MEAN_PREFIX + format_mean(total, count) + "\n").encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--results", nargs="+", required=True)
    parser.add_argument("--tallies", nargs="+", required=True)
    args = parser.parse_args()
    try:
        merged = merge(args.results, args.tallies)
    except (MergeError, OSError) as error:
        sys.exit(f"merge_shards.py: {error}")
    with open(args.output, "wb") as out:
        out.write(merged)


if __name__ == "__main__":
    main()
