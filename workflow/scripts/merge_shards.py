#!/usr/bin/env python3
"""Joins kinora's shard outputs, in shard order, into the output of one run.

Each shard's output may start with header lines ('#', as -L and -b -L write
them) and ends with its own "#mean sample size: " line, after an empty line
except with -b alone. The first shard's header lines are kept once (every
shard must have written the same ones: with -L and -b -L they all read one
calibration, and a shard of another is refused), the shards' result lines
follow in order, and one closing mean line is written with the mean over all shards,
computed from the loci sums and counts that each shard wrote with -w and
printed as kinora prints a double (six significant digits).

  merge_shards.py --output results.txt --results 0.txt 1.txt --tallies 0.tally 1.tally
"""

import argparse
import sys

MEAN_PREFIX = b"#mean sample size: "


class MergeError(Exception):
    pass


class ShardOutput:
    """One shard's header lines, result lines and whether an empty line precedes the mean line."""

    def __init__(self, path):
        with open(path, "rb") as shard:
            lines = shard.read().split(b"\n")
        # The text ends with "#mean sample size: X\n": the last two pieces of the split.
        if len(lines) < 2 or lines[-1] != b"" or not lines[-2].startswith(MEAN_PREFIX):
            raise MergeError(f"{path}: does not end with a '{MEAN_PREFIX.decode().strip()}' line")
        body = lines[:-2]
        self.empty_line_before_mean = bool(body) and body[-1] == b""
        if self.empty_line_before_mean:
            body = body[:-1]
        header_end = 0
        while header_end < len(body) and body[header_end].startswith(b"#"):
            header_end += 1
        self.header = b"".join(line + b"\n" for line in body[:header_end])
        self.results = b"".join(line + b"\n" for line in body[header_end:])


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
    shards = [ShardOutput(path) for path in result_paths]
    first = shards[0]
    for path, shard in zip(result_paths[1:], shards[1:]):
        if shard.header != first.header:
            raise MergeError(
                f"{path} starts with other header lines than {result_paths[0]}: the shards did not read "
                f"the same calibration, so their calls cannot be merged into the result of one run "
                f"({shard.header.decode().strip()!r} against {first.header.decode().strip()!r})"
            )
        if shard.empty_line_before_mean != first.empty_line_before_mean:
            raise MergeError(f"{path} and {result_paths[0]} end differently: not the output of one mode")
    total = 0
    count = 0
    for path in tally_paths:
        shard_total, shard_count = read_tally(path)
        total += shard_total
        count += shard_count
    closing = (b"\n" if first.empty_line_before_mean else b"") + MEAN_PREFIX + format_mean(total, count).encode()
    return first.header + b"".join(shard.results for shard in shards) + closing + b"\n"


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
