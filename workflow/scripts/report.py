#!/usr/bin/python3
"""Writes the study report: the results joined with the mother-child table
(table.tsv), the plots (PNG) and report.html, which shows them all.

Run with Debian's interpreter, which has python3-matplotlib."""

import argparse
import html
import math
import os
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 (the backend is chosen first)

FIELD_SEPARATORS = re.compile(r"[ \t\n\r]+")
MEAN_PREFIX = "#mean sample size: "
RESULT_COLUMNS = ["best", "posterior", "loci", "margin"]
NOT_AVAILABLE = "NA"
# Beyond this many individuals the heatmap has no ID labels.
MAX_LABELLED_INDIVIDUALS = 60


class ReportError(Exception):
    pass


def number(text):
    """A number of kinora's output; NA and other non-numbers give NaN."""
    try:
        return float(text)
    except ValueError:
        return math.nan


class PairResult:
    """One result line of kinora and the posterior lines after it."""

    def __init__(self, fields):
        self.mother, self.child = fields[0], fields[1]
        self.columns = fields[2:]
        self.loci = number(fields[4])
        self.margin = number(fields[5])
        self.significance = number(fields[6]) if len(fields) > 6 else math.nan
        self.top_candidates = []  # (candidate ID, posterior), best first


def read_results(path):
    """kinora's result lines with their posterior lines, and the mean sample size."""
    results = []
    mean_sample_size = NOT_AVAILABLE
    with open(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith(MEAN_PREFIX):
                mean_sample_size = line[len(MEAN_PREFIX):]
            elif line.startswith("\tposterior\t"):
                fields = line.split("\t")
                if not results or len(fields) != 5:
                    raise ReportError(f"{path}: posterior line out of place: {line!r}")
                results[-1].top_candidates.append((fields[4], number(fields[3])))
            elif line:
                fields = line.split("\t")
                if len(fields) < 6:
                    raise ReportError(f"{path}: result line with fewer than six columns: {line!r}")
                results.append(PairResult(fields))
    return results, mean_sample_size


def read_table(path):
    """The mother-child table: column names and rows (line number, fields)."""
    names = []
    rows = []
    with open(path) as table:
        for line_number, line in enumerate(table, start=1):
            fields = [field for field in FIELD_SEPARATORS.split(line) if field]
            if not fields:
                continue
            if fields[0].startswith("#"):
                if not rows and not names:
                    names = [fields[0][1:]] + fields[1:] if fields[0] != "#" else fields[1:]
                continue
            rows.append((line_number, fields))
    return names, rows


def joined_table(results, table_path, with_significance):
    """Header and rows: the table's line and columns, then kinora's columns."""
    names, rows = read_table(table_path)
    if len(rows) != len(results):
        raise ReportError(f"{table_path} has {len(rows)} pairs but the results have {len(results)}")
    width = max(len(fields) for _, fields in rows)
    table_columns = [names[i] if i < len(names) and names[i] else f"column{i + 1}" for i in range(width)]
    table_columns[:2] = ["mother", "child"]
    header = ["line"] + table_columns + RESULT_COLUMNS + (["significance"] if with_significance else [])
    joined = []
    for (line_number, fields), result in zip(rows, results):
        if fields[:2] != [result.mother, result.child]:
            raise ReportError(
                f"line {line_number} of {table_path} names {fields[0]} and {fields[1]}, "
                f"but the result in its place is for {result.mother} and {result.child}"
            )
        padded = fields + [""] * (width - len(fields))
        joined.append([str(line_number)] + padded + result.columns)
    return header, joined


def write_tsv(path, header, rows):
    with open(path, "w") as out:
        for row in [header] + rows:
            out.write("\t".join(row) + "\n")


def plot_margin_against_sites(results, with_significance, path):
    ranked = [r for r in results if not math.isnan(r.margin) and not math.isnan(r.loci)]
    figure, axes = plt.subplots(figsize=(7, 5))
    if with_significance:
        known = [r for r in ranked if not math.isnan(r.significance)]
        unknown = [r for r in ranked if math.isnan(r.significance)]
        points = axes.scatter(
            [r.loci for r in known], [r.margin for r in known], c=[r.significance for r in known],
            cmap="viridis_r", vmin=0, vmax=1, edgecolors="black", linewidths=0.3,
        )
        figure.colorbar(points, ax=axes, label="significance (small: stands clear of unrelated candidates)")
        if unknown:
            axes.scatter([r.loci for r in unknown], [r.margin for r in unknown], c="grey", marker="x",
                         label="significance NA")
            axes.legend()
    else:
        axes.scatter([r.loci for r in ranked], [r.margin for r in ranked], edgecolors="black", linewidths=0.3)
    axes.set_xlabel("sites behind the best candidate's score (loci)")
    axes.set_ylabel("margin over the runner-up (log-likelihood per site)")
    axes.set_title(f"Margin of each pair's best candidate ({len(ranked)} pairs)")
    axes.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def default_report_pairs(results):
    """The pairs with the largest and the smallest margin."""
    ranked = [r for r in results if not math.isnan(r.margin) and len(r.top_candidates) >= 2]
    if not ranked:
        return []
    clearest = max(ranked, key=lambda r: r.margin)
    closest = min(ranked, key=lambda r: r.margin)
    return [clearest] if clearest is closest else [clearest, closest]


def plot_top_candidates(pairs, path):
    """Each pair's top candidates by score below the best, log(posterior / best posterior):
    the best at 0, the runner-up one margin below it."""
    columns = max(len(pairs), 1)
    figure, axes_list = plt.subplots(1, columns, figsize=(5 * columns, 4), squeeze=False)
    for axes, pair in zip(axes_list[0], pairs):
        best_posterior = pair.top_candidates[0][1]
        names = [name for name, _ in pair.top_candidates]
        gaps = [math.log(p / best_posterior) if p > 0 and best_posterior > 0 else math.nan
                for _, p in pair.top_candidates]
        ranks = range(len(names))
        axes.hlines(ranks, gaps, 0, color="lightgrey")
        axes.scatter(gaps, ranks, c=["tab:green"] + ["tab:grey"] * (len(names) - 1), zorder=3)
        if len(gaps) > 1:
            axes.axvline(gaps[1], color="tab:red", linestyle="--", linewidth=1, label="runner-up: minus the margin")
            axes.legend(loc="upper center", fontsize="small")
        axes.set_yticks(ranks, names)
        axes.invert_yaxis()
        axes.set_xlabel("score minus the best score (log-likelihood per site)")
        axes.set_title(f"{pair.mother} / {pair.child}: margin {pair.columns[3]}")
        axes.grid(axis="x", alpha=0.3)
    if not pairs:
        axes_list[0][0].text(0.5, 0.5, "no pair with two ranked candidates", ha="center", va="center")
        axes_list[0][0].set_axis_off()
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def read_population_ids(path):
    ids = []
    with open(path) as population:
        for line in population:
            if line.startswith("individual"):
                fields = [field for field in FIELD_SEPARATORS.split(line) if field]
                if len(fields) >= 2:
                    ids.append(fields[1])
    return ids


def read_similarity(path):
    with open(path) as matrix:
        return [[number(value) for value in line.rstrip("\n").split("\t") if value != ""] for line in matrix]


def plot_similarity(matrix, ids, path):
    """The heatmap leaves the diagonal out: an individual's similarity with itself
    is far above every other and would flatten the colours of the relatives."""
    off_diagonal = [[math.nan if a == b else value for b, value in enumerate(row)] for a, row in enumerate(matrix)]
    size = max(5.0, min(0.12 * len(ids), 12.0))
    figure, axes = plt.subplots(figsize=(size + 1.5, size))
    image = axes.imshow(off_diagonal, cmap="magma", interpolation="nearest")
    figure.colorbar(image, ax=axes, label="similarity (probability of the same genotype)")
    if len(ids) <= MAX_LABELLED_INDIVIDUALS:
        axes.set_xticks(range(len(ids)), ids, rotation=90, fontsize=6)
        axes.set_yticks(range(len(ids)), ids, fontsize=6)
    else:
        axes.set_xlabel("individuals in population order")
    axes.set_title(f"Similarity of the {len(ids)} individuals (diagonal left out)")
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def html_table(header, rows):
    head = "".join(f"<th>{html.escape(name)}</th>" for name in header)
    body = "\n".join("<tr>" + "".join(f"<td>{html.escape(cell)}</td>" for cell in row) + "</tr>" for row in rows)
    return f'<table class="results">\n<thead><tr>{head}</tr></thead>\n<tbody>\n{body}\n</tbody>\n</table>'


def figure_html(file_name, caption):
    return (f'<figure><img src="{html.escape(file_name)}" alt="{html.escape(caption)}">'
            f"<figcaption>{html.escape(caption)}</figcaption></figure>")


STYLE = """
body { font-family: sans-serif; margin: 2em; max-width: 70em; }
table.results { border-collapse: collapse; font-size: 0.85em; }
table.results th, table.results td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }
table.results tbody tr:nth-child(even) { background: #f4f4f4; }
figure { margin: 1em 0; } img { max-width: 100%; }
"""


def read_messages(paths):
    """kinora's warnings, each line once, in shard order."""
    lines = []
    for path in paths:
        with open(path) as messages:
            for line in messages:
                line = line.rstrip("\n")
                if line.strip() and line not in lines:
                    lines.append(line)
    return lines


def messages_html(messages):
    if not messages:
        return "<p>kinora wrote no warning.</p>"
    items = "\n".join(f"<li><code>{html.escape(line)}</code></li>" for line in messages)
    return f"<p>kinora's warnings (standard error of every shard):</p>\n<ul>\n{items}\n</ul>"


def write_html(path, args, results, mean_sample_size, figures, header, rows):
    options = args.kinora_options or "(none)"
    parts = [
        "<!DOCTYPE html>",
        '<html lang="en"><head><meta charset="utf-8"><title>kinora study report</title>',
        f"<style>{STYLE}</style></head><body>",
        "<h1>kinora study report</h1>",
        "<ul>",
        f"<li>{len(results)} mother-child pairs from {html.escape(args.table)}</li>",
        f"<li>kinora options: <code>{html.escape(options)}</code></li>",
        f"<li>mean sample size (sites per scored candidate): {html.escape(mean_sample_size)}</li>",
        "</ul>",
        messages_html(read_messages(args.messages)),
        "<h2>Reading the plots</h2>",
        "<p>A sampled true father stands clearly above the other candidates: a large margin over the "
        "runner-up, backed by many sites and, with the significance column, a value near 0. Pairs with a "
        "small margin have no clear father among the candidates: he may not be sampled, or a relative of "
        "the child may rank first. The posterior is not a probability of paternity.</p>",
    ]
    parts += [figure_html(name, caption) for name, caption in figures]
    parts += [
        "<h2>Results</h2>",
        "<p>One row per pair, in the order of the mother-child table (line: its line number).</p>",
        html_table(header, rows),
        "</body></html>",
    ]
    with open(path, "w") as out:
        out.write("\n".join(parts) + "\n")


def parse_arguments():
    parser = argparse.ArgumentParser(description="Writes the study report.")
    parser.add_argument("--results", required=True, help="merged kinora results")
    parser.add_argument("--table", required=True, help="mother-child table")
    parser.add_argument("--population", required=True, help="population file (IDs for the heatmap)")
    parser.add_argument("--messages", nargs="*", default=[], help="kinora's standard error, one file per shard")
    parser.add_argument("--report-dir", required=True)
    parser.add_argument("--posteriors", type=int, default=0, help="kinora's -p value")
    parser.add_argument("--significance", action="store_true", help="the results have the significance column")
    parser.add_argument("--similarity", help="kinora -s output, drawn as a heatmap")
    parser.add_argument("--pairs", nargs="+", default=[], help="children whose top candidates are drawn")
    parser.add_argument("--kinora-options", default="", help="shown in the report")
    return parser.parse_args()


def write_report(args):
    os.makedirs(args.report_dir, exist_ok=True)
    results, mean_sample_size = read_results(args.results)
    header, rows = joined_table(results, args.table, args.significance)
    write_tsv(os.path.join(args.report_dir, "table.tsv"), header, rows)

    figures = [("margin-vs-sites.png", "Margin of the best candidate against the sites behind its score, "
                "one point per pair" + (", coloured by significance" if args.significance else ""))]
    plot_margin_against_sites(results, args.significance, os.path.join(args.report_dir, figures[0][0]))
    if args.posteriors >= 2:
        by_child = {r.child: r for r in results}
        chosen = [by_child[child] for child in args.pairs] if args.pairs else default_report_pairs(results)
        chosen = [pair for pair in chosen if pair.top_candidates]
        figures.append(("top-candidates.png", "Top candidates of "
                        + ", ".join(f"{p.mother}/{p.child}" for p in chosen)
                        + ": each score minus the best; the runner-up lies one margin below the best"))
        plot_top_candidates(chosen, os.path.join(args.report_dir, figures[-1][0]))
    if args.similarity:
        ids = read_population_ids(args.population)
        figures.append(("similarity.png", "Similarity matrix of the population (kinora -s)"))
        plot_similarity(read_similarity(args.similarity), ids, os.path.join(args.report_dir, figures[-1][0]))
    write_html(os.path.join(args.report_dir, "report.html"), args, results, mean_sample_size, figures, header, rows)


def main():
    args = parse_arguments()
    try:
        write_report(args)
    except (ReportError, OSError) as error:
        sys.exit(f"report.py: {error}")


if __name__ == "__main__":
    main()
