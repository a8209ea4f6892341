#!/usr/bin/python3
"""Writes the study report: the results joined with the input table
(table.tsv), the plots (PNG) and report.html, which shows them all and opens
offline (its sorting and filtering is a few lines of inline JavaScript).

Run with Debian's interpreter, which has python3-matplotlib."""

import argparse
import datetime
import html
import json
import math
import os
import re
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 (the backend is chosen first)
import numpy  # noqa: E402
from mpl_toolkits.axes_grid1 import make_axes_locatable  # noqa: E402

FIELD_SEPARATORS = re.compile(r"[ \t\n\r]+")
MEAN_PREFIX = "#mean sample size: "
THRESHOLDS_PREFIX = "#thresholds\t"
NOT_AVAILABLE = "NA"
# Beyond this many individuals the heatmap labels groups instead of IDs.
MAX_LABELLED_INDIVIDUALS = 60
# The mean depth is read from population files up to this size only.
MAX_DEPTH_SCAN_BYTES = 200 * 1024 * 1024
# Columns of the modes whose output has no header line naming them.
FATHER_COLUMNS = ["mother", "child", "best", "posterior", "loci", "margin", "significance"]
BOTH_COLUMNS = ["child", "parent1", "parent2", "posterior", "loci", "margin"]
# The relationship mode's per-pair probability: named p_father, or confidence before it;
# the parents mode's per-child one.
PROBABILITY_COLUMNS = ("p_father", "confidence", "p_parents")
# The modes that read a children file (one child per record) and the modes that make calls.
CHILDREN_MODES = ("both", "parents")
CALLING_MODES = ("relationship", "parents")
# The parents mode's table: its columns first, in this order, then kinora's others.
PARENTS_FIRST_COLUMNS = ["parent1", "parent2", "p_parents", "call", "alternative", "key_parent1", "key_parent2"]
CALLS = ("strict", "relaxed", "none")
CALL_COLOURS = {"strict": "tab:green", "relaxed": "tab:orange", "none": "tab:grey"}
WITHOUT_DATA = "no data"
# The summary's row counting the relationship mode's mother_call "doubtful".
DOUBTFUL_MOTHERS = "doubtful mother"
# The summary's row counting the parents mode's children called none whose
# best pair's alternative has one member a parent.
ONE_PARENT_FITS = "none, one member a parent"
MODE_NAMES = {
    "relationship": "relationship mode (kinora -L)",
    "father": "father mode (kinora's default score)",
    "both": "both-parents mode (kinora -b)",
    "parents": "parent-pairs mode (kinora -b -L)",
}


class ReportError(Exception):
    pass


def number(text):
    """A number of kinora's output; NA and other non-numbers give NaN."""
    try:
        return float(text)
    except ValueError:
        return math.nan


def short_number(text):
    """A number with 3 significant figures (a whole number whole); other text as it is."""
    value = number(text)
    if math.isnan(value) or math.isinf(value):
        return text
    if value == int(value) and abs(value) < 1e15:
        return str(int(value))
    return "%.3g" % value


class PairResult:
    """One result line of kinora, read by column name, and its candidate lines."""

    def __init__(self, columns, fields):
        self.values = dict(zip(columns, fields))
        self.candidates = []  # (name, value), best first: posterior or key

    def get(self, column):
        return self.values.get(column, NOT_AVAILABLE)

    def number(self, column):
        return number(self.get(column))


class Results:
    """kinora's merged output in one of the three modes."""

    def __init__(self, path, mode):
        self.mode = mode
        self.columns = {"father": FATHER_COLUMNS, "both": BOTH_COLUMNS}.get(mode)
        self.thresholds = {}
        self.pairs = []
        self.mean_sample_size = NOT_AVAILABLE
        with open(path) as lines:
            for line in lines:
                self._read_line(path, line.rstrip("\n"))
        if self.columns is None:
            raise ReportError(f"{path}: no line naming the columns")

    def _read_line(self, path, line):
        if line.startswith(MEAN_PREFIX):
            self.mean_sample_size = line[len(MEAN_PREFIX):]
        elif line.startswith(THRESHOLDS_PREFIX):
            fields = line[len(THRESHOLDS_PREFIX):].split("\t")
            self.thresholds = dict(zip(fields[0::2], fields[1::2]))
        elif line.startswith("#"):
            self.columns = line[1:].split("\t")
        elif line.startswith("\t"):
            if not self.pairs:
                raise ReportError(f"{path}: candidate line before any result: {line!r}")
            fields = line.split("\t")
            # father: posterior rank value ID; both: ... ID ID; relationship: candidate rank key LOD_PO ID;
            # parents: pair rank key LOD_parents ID ID
            value, names = (fields[3], fields[5:]) if self.mode in CALLING_MODES else (fields[3], fields[4:])
            self.pairs[-1].candidates.append(("/".join(names), number(value)))
        elif line:
            if self.columns is None:
                raise ReportError(f"{path}: result line before the line naming the columns: {line!r}")
            self.pairs.append(PairResult(self.columns, line.split("\t")))

    def probability_column(self):
        return next((name for name in PROBABILITY_COLUMNS if name in self.columns), None)

    def call(self, pair):
        if pair.get(self.best_column()) == NOT_AVAILABLE:
            return WITHOUT_DATA
        return pair.get("call") if self.mode in CALLING_MODES else "-"

    def best_column(self):
        return "parent1" if self.mode in CHILDREN_MODES else "best"

    def child_of(self, pair):
        return pair.get("child")

    def label(self, pair):
        return pair.get("child")

    def threshold(self, name):
        return number(self.thresholds.get(name, NOT_AVAILABLE))

    def statistic(self, pair):
        """The statistic of the relationship and parents modes: the smaller of the key and its margin."""
        key, margin = pair.number("key"), pair.number("key_margin")
        return key if math.isnan(margin) else min(key, margin)


# --- the table ----------------------------------------------------------------


def read_table(path):
    """The input table: column names and rows (line number, fields)."""
    names = []
    rows = []
    with open(path, encoding="utf-8") as table:
        for line_number, line in enumerate(table.read().split("\n"), start=1):
            fields = [field for field in FIELD_SEPARATORS.split(line) if field]
            if not fields:
                continue
            if fields[0].startswith("#"):
                if not rows and not names:
                    names = [fields[0][1:]] + fields[1:] if fields[0] != "#" else fields[1:]
                continue
            rows.append((line_number, fields))
    return names, rows


def result_columns(results):
    """kinora's columns in the table's order: the call and probability before the raw scores."""
    if results.mode == "relationship":
        first = ["call", results.probability_column(), "best"]
    elif results.mode == "parents":
        first = PARENTS_FIRST_COLUMNS
    elif results.mode == "father":
        first = ["best", "margin", "significance"]
    else:
        first = ["parent1", "parent2", "margin"]
    present = [name for name in results.columns if name not in ("mother", "child")]
    if results.mode == "father" and not any(pair.get("significance") != NOT_AVAILABLE for pair in results.pairs):
        present.remove("significance")
    return [name for name in first if name in present] + [name for name in present if name not in first]


def joined_table(results, table_path):
    """Header and rows: the table's line and columns, then kinora's columns."""
    names, rows = read_table(table_path)
    if len(rows) != len(results.pairs):
        raise ReportError(f"{table_path} has {len(rows)} rows but the results have {len(results.pairs)}")
    keys = ["child"] if results.mode in CHILDREN_MODES else ["mother", "child"]
    width = max(len(fields) for _, fields in rows)
    table_columns = [names[i] if i < len(names) and names[i] else f"column{i + 1}" for i in range(width)]
    table_columns[: len(keys)] = keys
    kinora_columns = result_columns(results)
    header = ["line"] + table_columns + kinora_columns
    joined = []
    for (line_number, fields), pair in zip(rows, results.pairs):
        if fields[: len(keys)] != [pair.get(key) for key in keys]:
            raise ReportError(
                f"line {line_number} of {table_path} names {' '.join(fields[:len(keys)])}, but the result "
                f"in its place is for {' '.join(pair.get(key) for key in keys)}"
            )
        padded = fields + [""] * (width - len(fields))
        joined.append([str(line_number)] + padded + [pair.get(name) for name in kinora_columns])
    return header, joined, 1 + width


def write_tsv(path, header, rows):
    with open(path, "w") as out:
        for row in [header] + rows:
            out.write("\t".join(row) + "\n")


# --- the plots ----------------------------------------------------------------


def label_points(axes, points):
    """points: (x, y, text)."""
    for x, y, text in points:
        axes.annotate(text, (x, y), xytext=(4, 4), textcoords="offset points", fontsize=7)


def plot_statistic_against_sites(results, path):
    figure, axes = plt.subplots(figsize=(8, 5.5))
    scored = [p for p in results.pairs if not math.isnan(results.statistic(p)) and not math.isnan(p.number("sites"))]
    for call in CALLS:
        chosen = [p for p in scored if p.get("call") == call]
        axes.scatter([p.number("sites") for p in chosen], [results.statistic(p) for p in chosen],
                     c=CALL_COLOURS[call], edgecolors="black", linewidths=0.3, label=f"{call} ({len(chosen)})")
    labelled = set()
    for name, style in (("strict", "-"), ("relaxed", "--")):
        threshold = results.threshold(name)
        if math.isnan(threshold):
            continue
        axes.axhline(threshold, color=CALL_COLOURS[name], linestyle=style, linewidth=1,
                     label=f"{name} threshold {threshold:.3g}")
        # The pairs closest to the threshold, on either side.
        nearest = sorted(scored, key=lambda p: abs(results.statistic(p) - threshold))[:3]
        labelled.update(id(p) for p in nearest)
    label_points(axes, [(p.number("sites"), results.statistic(p), results.label(p)) for p in scored
                        if id(p) in labelled])
    if results.mode == "parents":
        axes.set_xlabel("sites behind the best pair's LODs")
        axes.set_title(f"Calls of the {len(scored)} children with data")
    else:
        axes.set_xlabel("sites behind the best candidate's scores")
        axes.set_title(f"Calls of the {len(scored)} pairs with data")
    axes.set_ylabel("statistic: smaller of the key and its margin (log units)")
    axes.legend(fontsize="small")
    axes.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def plot_margin_against_sites(results, path):
    ranked = [p for p in results.pairs if not math.isnan(p.number("margin")) and not math.isnan(p.number("loci"))]
    figure, axes = plt.subplots(figsize=(8, 5.5))
    significance = [p.number("significance") for p in ranked]
    if any(not math.isnan(value) for value in significance):
        # Filled: no more than 5 % of the simulated populations beat the margin.
        clear = [p for p, s in zip(ranked, significance) if s <= 0.05]
        other = [p for p, s in zip(ranked, significance) if not s <= 0.05]
        axes.scatter([p.number("loci") for p in clear], [p.number("margin") for p in clear], c="tab:blue",
                     edgecolors="black", linewidths=0.3, label=f"significance <= 0.05 ({len(clear)})")
        axes.scatter([p.number("loci") for p in other], [p.number("margin") for p in other], facecolors="none",
                     edgecolors="tab:blue", label=f"significance > 0.05 or NA ({len(other)})")
        axes.legend(fontsize="small")
    else:
        axes.scatter([p.number("loci") for p in ranked], [p.number("margin") for p in ranked], c="tab:blue",
                     edgecolors="black", linewidths=0.3)
    by_margin = sorted(ranked, key=lambda p: p.number("margin"))
    ends = by_margin[:3] + by_margin[-3:] if len(by_margin) > 6 else by_margin
    label_points(axes, [(p.number("loci"), p.number("margin"), results.label(p)) for p in ends])
    axes.set_xlabel("sites behind the best candidate's score (loci)")
    axes.set_ylabel("margin over the runner-up (log-likelihood per site)")
    axes.set_title(f"Margin of each {'child' if results.mode == 'both' else 'pair'}'s best candidate "
                   f"({len(ranked)} with a runner-up); no call is made in this mode")
    axes.set_ylim(bottom=0)
    axes.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def default_top_pairs(results):
    """The clearest pair and up to three of the least clear ones."""
    ranked = [p for p in results.pairs if len(p.candidates) >= 2]
    if results.mode in CALLING_MODES:
        clarity = results.statistic
    else:
        def clarity(pair):
            return pair.number("margin")
    ranked = [p for p in ranked if not math.isnan(clarity(p))]
    ranked.sort(key=clarity)
    if len(ranked) <= 4:
        return ranked[::-1]
    return [ranked[-1]] + ranked[:3]


def candidate_gaps(results, pair):
    """Each top candidate's score minus the best one's: keys in the relationship mode,
    log(posterior / best posterior) (the per-site score) otherwise."""
    best = pair.candidates[0][1]
    if results.mode in CALLING_MODES:
        return [value - best for _, value in pair.candidates]
    return [math.log(value / best) if value > 0 and best > 0 else math.nan for _, value in pair.candidates]


def plot_top_candidates(results, pairs, path):
    columns = max(len(pairs), 1)
    figure, axes_list = plt.subplots(1, columns, figsize=(max(4 * columns, 7), 3.8), squeeze=False, sharex=True)
    unit = "key (log units)" if results.mode in CALLING_MODES else "score (log-likelihood per site)"
    for axes, pair in zip(axes_list[0], pairs):
        names = [name for name, _ in pair.candidates]
        gaps = candidate_gaps(results, pair)
        ranks = range(len(names))
        axes.hlines(ranks, gaps, 0, color="lightgrey")
        axes.scatter(gaps, ranks, c=["tab:green"] + ["tab:grey"] * (len(names) - 1), zorder=3)
        axes.set_yticks(ranks, names, fontsize=7)
        axes.invert_yaxis()
        axes.set_xlabel(f"{unit} minus the best one's")
        title = results.label(pair) + (f": {pair.get('call')}" if results.mode in CALLING_MODES else
                                       f": margin {short_number(pair.get('margin'))}")
        axes.set_title(title, fontsize=9)
        axes.grid(axis="x", alpha=0.3)
    if not pairs:
        axes_list[0][0].text(0.5, 0.5, "no pair with two ranked candidates", ha="center", va="center")
        axes_list[0][0].set_axis_off()
    figure.suptitle("Top candidates on one scale: a clear best candidate stands alone at 0", fontsize=10)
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


def heatmap_groups(ids, results):
    """Individuals ordered by group: mothers, children, the others; the group of each."""
    mothers = {p.get("mother") for p in results.pairs if results.mode not in CHILDREN_MODES}
    children = {p.get("child") for p in results.pairs}
    groups = []
    for name, members in (("mothers", mothers), ("children", children)):
        groups.append((name, [i for i, member in enumerate(ids) if member in members]))
    placed = {i for _, indexes in groups for i in indexes}
    groups.append(("others", [i for i in range(len(ids)) if i not in placed]))
    return [(name, indexes) for name, indexes in groups if indexes]


def parent_offspring_values(matrix, ids, results):
    index = {member: i for i, member in enumerate(ids)}
    values = []
    for pair in results.pairs:
        parents = ([pair.get("parent1"), pair.get("parent2")] if results.mode in CHILDREN_MODES
                   else [pair.get("mother")])
        for parent in parents:
            if parent in index and pair.get("child") in index:
                value = matrix[index[parent]][index[pair.get("child")]]
                if not math.isnan(value):
                    values.append(value)
    return values


def plot_similarity(matrix, ids, results, path):
    """The diagonal (an individual with itself, far above every other value) is
    masked, so the colours show how relatives differ from the rest."""
    groups = heatmap_groups(ids, results)
    order = [i for _, indexes in groups for i in indexes]
    values = numpy.array([[matrix[a][b] if a != b else math.nan for b in order] for a in order], dtype=float)
    size = max(5.0, min(0.12 * len(ids), 11.0))
    figure, axes = plt.subplots(figsize=(size + 2, size))
    colours = plt.get_cmap("viridis").copy()
    colours.set_bad("lightgrey")
    image = axes.imshow(numpy.ma.masked_invalid(values), cmap=colours, interpolation="nearest")
    colour_axes = make_axes_locatable(axes).append_axes("right", size="4%", pad=0.1)
    bar = figure.colorbar(image, cax=colour_axes)
    bar.set_label("similarity (probability of the same genotype)")
    marked = parent_offspring_values(matrix, ids, results)
    if marked:
        for value in (min(marked), statistics.median(marked), max(marked)):
            colour_axes.axhline(value, color="red", linewidth=1.2)
        colour_axes.text(1.2, max(marked), "parent-offspring", color="red", fontsize=7, rotation=90,
                         transform=colour_axes.get_yaxis_transform(), va="top")
    if len(ids) < MAX_LABELLED_INDIVIDUALS:
        labels = [ids[i] for i in order]
        axes.set_xticks(range(len(order)), labels, rotation=90, fontsize=6)
        axes.set_yticks(range(len(order)), labels, fontsize=6)
    else:
        starts, centres, names = [], [], []
        position = 0
        for name, indexes in groups:
            starts.append(position)
            centres.append(position + len(indexes) / 2 - 0.5)
            names.append(f"{name} ({len(indexes)})")
            position += len(indexes)
        for start in starts[1:]:
            axes.axhline(start - 0.5, color="white", linewidth=1)
            axes.axvline(start - 0.5, color="white", linewidth=1)
        axes.set_xticks(centres, names, fontsize=8)
        axes.set_yticks(centres, names, fontsize=8, rotation=90, va="center")
    axes.set_xlabel("individual (grouped: " + ", ".join(name for name, _ in groups) + ")")
    axes.set_ylabel("individual")
    axes.set_title(f"Similarity of the {len(ids)} individuals (diagonal masked in grey; red on the bar: "
                   f"min, median, max of the parent-offspring pairs)", fontsize=9)
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


# --- the page -----------------------------------------------------------------

STYLE = """
body { font-family: sans-serif; margin: 2em; max-width: 75em; }
table.results { border-collapse: collapse; font-size: 0.85em; }
table.results th, table.results td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }
table.results th { cursor: pointer; background: #eee; }
table.results td.num { text-align: right; font-variant-numeric: tabular-nums; }
table.results tbody tr:nth-child(even) { background: #f6f6f6; }
td.strict { background: #d9f2d9; } td.relaxed { background: #fdebd0; }
table.summary td { padding: 0.1em 1em 0.1em 0; }
figure { margin: 1em 0; } img { max-width: 100%; }
code { font-size: 0.9em; }
"""

# Sorting (click a column name; again to reverse) and filtering (rows holding
# the text); numbers sort by their full value, kept in data-value.
SCRIPT = """
(function () {
  var table = document.getElementById('results');
  var body = table.tBodies[0];
  var filter = document.getElementById('filter');
  var shown = document.getElementById('shown');
  function key(row, column) {
    var cell = row.cells[column];
    var value = cell.getAttribute('data-value');
    if (value === null) return cell.textContent;
    var parsed = parseFloat(value);
    return isNaN(parsed) ? null : parsed;
  }
  Array.prototype.forEach.call(table.tHead.rows[0].cells, function (th, column) {
    th.addEventListener('click', function () {
      var ascending = th.getAttribute('data-sort') !== 'ascending';
      Array.prototype.forEach.call(table.tHead.rows[0].cells, function (other) {
        other.removeAttribute('data-sort');
      });
      th.setAttribute('data-sort', ascending ? 'ascending' : 'descending');
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = key(a, column), y = key(b, column);
        if (x === null || y === null) return (x === null) - (y === null);
        var order = typeof x === 'number' ? x - y : x.localeCompare(y, undefined, {numeric: true});
        return ascending ? order : -order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
  filter.addEventListener('input', function () {
    var text = filter.value.toLowerCase();
    var count = 0;
    Array.prototype.forEach.call(body.rows, function (row) {
      var match = row.textContent.toLowerCase().indexOf(text) >= 0;
      row.style.display = match ? '' : 'none';
      if (match) count++;
    });
    shown.textContent = count;
  });
})();
"""


def html_table(header, rows, first_result_column):
    head = "".join(f"<th title=\"click to sort\">{html.escape(name)}</th>" for name in header)
    lines = []
    for row in rows:
        cells = []
        for column, cell in enumerate(row):
            value = number(cell)
            if column >= first_result_column and not math.isnan(value) or column == 0:
                cells.append(f'<td class="num" data-value="{html.escape(cell)}">{html.escape(short_number(cell))}</td>')
            elif cell == NOT_AVAILABLE and column >= first_result_column:
                cells.append(f'<td class="num" data-value="NA">{NOT_AVAILABLE}</td>')
            else:
                css = f' class="{cell}"' if cell in CALLS else ""
                cells.append(f"<td{css}>{html.escape(cell)}</td>")
        lines.append("<tr>" + "".join(cells) + "</tr>")
    return (f'<table class="results" id="results">\n<thead><tr>{head}</tr></thead>\n<tbody>\n'
            + "\n".join(lines) + "\n</tbody>\n</table>")


def figure_html(file_name, caption):
    return (f'<figure><img src="{html.escape(file_name)}" alt="{html.escape(caption)}">'
            f"<figcaption>{html.escape(caption)}</figcaption></figure>")


def summary_html(results):
    counts = {}
    for pair in results.pairs:
        call = results.call(pair)
        counts[call] = counts.get(call, 0) + 1
    unit = "children" if results.mode in CHILDREN_MODES else "pairs"
    if results.mode == "parents":
        names, meaning, headline = parents_summary(results, counts)
    elif results.mode == "relationship":
        names = list(CALLS) + [WITHOUT_DATA]
        meaning = (
            f"<p><b>strict</b>: the best candidate is called the father at the strict threshold "
            f"({html.escape(results.thresholds.get('strict', NOT_AVAILABLE))}), where about 95 % of the "
            f"calibration's simulated calls were right; <b>relaxed</b>: at the relaxed threshold "
            f"({html.escape(results.thresholds.get('relaxed', NOT_AVAILABLE))}), about 80 %; <b>none</b>: "
            f"no candidate stands out as the father against a relative or an unrelated male, so the father is "
            f"probably not sampled (the best candidate stays in its column). The column "
            f"<code>{html.escape(results.probability_column() or '')}</code> is the share of simulated calls at "
            f"this pair's statistic or above that were right. The calibration assumed "
            f"{html.escape(results.thresholds.get('sampled', NOT_AVAILABLE))} of the fathers sampled.</p>"
        )
        assigned = counts.get("strict", 0) + counts.get("relaxed", 0)
        headline = (f"{assigned} of {len(results.pairs)} {unit} assigned a father "
                    f"({counts.get('strict', 0)} strict, {counts.get('relaxed', 0)} relaxed); "
                    f"{counts.get('none', 0)} without a clear father; {counts.get(WITHOUT_DATA, 0)} without data.")
        if "mother_call" in results.columns:
            doubtful = sum(1 for pair in results.pairs if pair.get("mother_call") == "doubtful")
            counts[DOUBTFUL_MOTHERS] = doubtful
            names.append(DOUBTFUL_MOTHERS)
            headline += f" {doubtful} with a doubtful mother."
            meaning += (
                "<p><b>doubtful mother</b> (<code>mother_call</code>): the stated mother fits the child as a "
                "parent worse than nearly all of the calibration's true mothers; such a pair is never called "
                "strict. Check its record, and rerun that child with <code>kinora -b -L</code>, which infers both "
                "parents without a known one.</p>"
            )
    else:
        names = ["-", WITHOUT_DATA]
        meaning = (
            "<p>This mode makes <b>no call</b>: it ranks the candidates by a per-site score. A sampled father "
            "usually stands clear of the runner-up by a large margin backed by many sites, but a relative of the "
            "child, or the best of the others when the father is not sampled, can do the same. The posterior is "
            "not a probability of paternity: do not threshold it. For calls with a calibrated confidence, run "
            "mode relationship.</p>"
        )
        headline = (f"{counts.get('-', 0)} of {len(results.pairs)} {unit} with a best candidate; "
                    f"{counts.get(WITHOUT_DATA, 0)} without data. No calls in this mode.")
    rows = "".join(f"<tr><td>{html.escape(name if name != '-' else 'with a best candidate')}</td>"
                   f"<td class=\"count\">{counts.get(name, 0)}</td></tr>" for name in names)
    return (f"<h2>Summary</h2>\n<p><b>{html.escape(MODE_NAMES[results.mode])}.</b> {html.escape(headline)}</p>\n"
            f'<table class="summary" id="summary">{rows}</table>\n{meaning}')


def names_one_parent(alternative):
    """Whether a hypothesis of the parents mode has one member of the pair a parent (P1, P2+HS, ...)."""
    return alternative.split("+")[0] in ("P1", "P2")


def parents_summary(results, counts):
    """The parents mode's rows, explanation and headline; counts gains the children
    called none whose alternative has one member a parent."""
    one_parent = [pair for pair in results.pairs
                  if results.call(pair) == "none" and names_one_parent(pair.get("alternative"))]
    counts[ONE_PARENT_FITS] = len(one_parent)
    names = list(CALLS) + [WITHOUT_DATA, ONE_PARENT_FITS]
    assigned = counts.get("strict", 0) + counts.get("relaxed", 0)
    headline = (f"{assigned} of {len(results.pairs)} children assigned a pair of parents "
                f"({counts.get('strict', 0)} strict, {counts.get('relaxed', 0)} relaxed); "
                f"{counts.get('none', 0)} without a clear pair, {len(one_parent)} of them with one member "
                f"probably a parent; {counts.get(WITHOUT_DATA, 0)} without data.")
    meaning = (
        f"<p><b>strict</b>: the best pair is called the child's two parents at the strict threshold "
        f"({html.escape(results.thresholds.get('strict', NOT_AVAILABLE))}), where about 95 % of the "
        f"calibration's simulated calls were right; <b>relaxed</b>: at the relaxed threshold "
        f"({html.escape(results.thresholds.get('relaxed', NOT_AVAILABLE))}), about 80 %; <b>none</b>: no pair "
        f"stands out as the parents against a parent with a relative of the child, two grandparents or two "
        f"unrelated individuals (the best pair stays in its columns). The column <code>p_parents</code> is the "
        f"probability that the best pair is the child's true parents. The calibration assumed "
        f"{html.escape(results.thresholds.get('sampled', NOT_AVAILABLE))} of the children with both parents "
        f"sampled.</p>"
        f"<p><b>{html.escape(ONE_PARENT_FITS)}</b>: a child called none whose <code>alternative</code> names a "
        f"hypothesis with one parent (<code>P1+HS</code>: parent1 a parent and parent2 a relative through the "
        f"other parent; <code>P2+O</code>: parent2 a parent and parent1 an offspring of the child). Read it "
        f"\"this member is probably a parent, the other is not\": that member's own key "
        f"(<code>key_parent1</code> or <code>key_parent2</code>) is positive while the other's is lower, often "
        f"negative. These pairwise keys are small at low depth, so read them together with "
        f"<code>alternative</code>. If that member is a female of the mothers' generation, run mode "
        f"relationship with her as the stated mother to look for the father on his own.</p>"
    )
    return names, meaning, headline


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
    return f"<p>kinora's warnings (standard error of the calibration and of every shard):</p>\n<ul>\n{items}\n</ul>"


def population_summary(path):
    """Sites in the population file and the mean depth of the loci with data."""
    with open(path) as population:
        sites = max(len([field for field in population.readline().split("\t") if field]) - 1, 0)
    if os.path.getsize(path) > MAX_DEPTH_SCAN_BYTES:
        return sites, "not computed (population file above 200 MB)"
    total = count = 0
    with open(path) as population:
        for line in population:
            if not line.startswith("individual"):
                continue
            for field in line.split("\t")[1:]:
                values = field.split(",")
                if len(values) == 4:
                    total += int(values[3])
                    count += 1
    return sites, ("%.3g" % (total / count)) if count else NOT_AVAILABLE


def run_record_html(args, record, results):
    with open(args.distances) as distances:
        distance_line = distances.read().strip()
    sites, depth = population_summary(args.population)
    items = [
        ("mode", MODE_NAMES[record["mode"]]),
        ("VCF files", ", ".join(record["vcfs"])),
        ("table", record["table"]),
        ("eligibility list", record["eligibility"] or "none: every other individual is a candidate"),
    ]
    if record.get("calibration"):
        unit = "child" if record["mode"] == "parents" else "pair"
        items.append(("calibration", f"{record['calibration']} (kinora -O, made once on every {unit} and read by "
                                     f"every shard with -I)"))
    items += [
        ("sites kept", f"{sites} (genoprep: {distance_line})"),
        ("mean depth", f"{depth} (reads per locus with data, from the population file)"),
        ("mean sample size", f"{results.mean_sample_size} (sites per scored candidate, kinora)"),
        ("program version", record["version"]),
        ("report written", datetime.datetime.now().astimezone().isoformat(timespec="seconds")),
    ]
    rows = "".join(f"<tr><td>{html.escape(name)}</td><td>{html.escape(value)}</td></tr>" for name, value in items)
    commands = "\n".join(html.escape(command) for command in record["commands"])
    return (f'<h2>Run record</h2>\n<table class="summary" id="record">{rows}</table>\n'
            f"<p>Commands (in the run folder):</p>\n<pre>{commands}</pre>")


def write_html(path, args, record, results, figures, header, rows, first_result_column):
    parts = [
        "<!DOCTYPE html>",
        '<html lang="en"><head><meta charset="utf-8"><title>kinora study report</title>',
        f"<style>{STYLE}</style></head><body>",
        "<h1>kinora study report</h1>",
        summary_html(results),
        messages_html(read_messages(args.messages)),
        "<h2>Results</h2>",
        '<p>One row per line of the input table (line: its line number). Click a column name to sort; '
        'type to show only the rows holding the text. Full precision: <a href="../results.txt">results.txt</a> '
        '(kinora\'s output) and <a href="table.tsv">table.tsv</a> (this table).</p>',
        f'<p><label>Filter: <input id="filter" type="search" placeholder="ID, call, ..."></label> '
        f'<span id="shown">{len(rows)}</span> of {len(rows)} rows shown</p>',
        html_table(header, rows, first_result_column),
        "<h2>Plots</h2>",
    ]
    parts += [figure_html(name, caption) for name, caption in figures]
    parts += [run_record_html(args, record, results), f"<script>{SCRIPT}</script>", "</body></html>"]
    with open(path, "w") as out:
        out.write("\n".join(parts) + "\n")


def parse_arguments():
    parser = argparse.ArgumentParser(description="Writes the study report.")
    parser.add_argument("--mode", required=True, choices=sorted(MODE_NAMES))
    parser.add_argument("--results", required=True, help="merged kinora results")
    parser.add_argument("--table", required=True, help="the input table (mothers and children, or children)")
    parser.add_argument("--population", required=True, help="population file (IDs, sites, depth)")
    parser.add_argument("--distances", required=True, help="genoprep's distance line")
    parser.add_argument("--messages", action="append", default=[],
                        help="kinora's standard error of the calibration or of one shard")
    parser.add_argument("--report-dir", required=True)
    parser.add_argument("--similarity", help="kinora -s output, drawn as a heatmap")
    parser.add_argument("--top-candidates", action="store_true", help="draw top-candidates.png (kinora -p 2 or more)")
    parser.add_argument("--pair", action="append", default=[], help="a child whose top candidates are drawn")
    parser.add_argument("--run-record", required=True,
                        help="JSON: mode, vcfs, table, eligibility, calibration, commands, version")
    return parser.parse_args()


def write_report(args):
    os.makedirs(args.report_dir, exist_ok=True)
    record = json.loads(args.run_record)
    results = Results(args.results, args.mode)
    header, rows, first_result_column = joined_table(results, args.table)
    write_tsv(os.path.join(args.report_dir, "table.tsv"), header, rows)

    if results.mode in CALLING_MODES:
        figures = [("statistic-vs-sites.png", "The statistic behind each call against the sites behind it, "
                    "coloured by call, with the thresholds; the pairs nearest a threshold are labelled")]
        plot_statistic_against_sites(results, os.path.join(args.report_dir, figures[0][0]))
    else:
        figures = [("margin-vs-sites.png", "Margin of the best candidate over the runner-up against the sites "
                    "behind its score; the smallest and largest margins are labelled")]
        plot_margin_against_sites(results, os.path.join(args.report_dir, figures[0][0]))
    if args.top_candidates:
        by_child = {results.child_of(p): p for p in results.pairs}
        chosen = [by_child[child] for child in args.pair] if args.pair else default_top_pairs(results)
        chosen = [pair for pair in chosen if pair.candidates]
        figures.append(("top-candidates.png", "Top candidates of " + ", ".join(results.label(p) for p in chosen)
                        + ", on one shared scale: each candidate's score minus the best one's"))
        plot_top_candidates(results, chosen, os.path.join(args.report_dir, figures[-1][0]))
    if args.similarity:
        ids = read_population_ids(args.population)
        figures.append(("similarity.png", "Similarity matrix of the population (kinora -s), grouped"))
        plot_similarity(read_similarity(args.similarity), ids, results, os.path.join(args.report_dir, figures[-1][0]))
    write_html(os.path.join(args.report_dir, "report.html"), args, record, results, figures, header, rows,
               first_result_column)


def main():
    args = parse_arguments()
    try:
        write_report(args)
    except (ReportError, OSError) as error:
        sys.exit(f"report.py: {error}")


if __name__ == "__main__":
    main()
