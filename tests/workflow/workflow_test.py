"""Runs the study workflow (workflow/Snakefile) on the bundled example.

  workflow_test.py <case> <source-dir> <build-dir> <scratch-dir>

Cases:
  relationship   the bundled config's mode (-L), one calibration read by 3 shards
                 of 2 threads: results byte-identical to one single-threaded
                 kinora run, with or without the calibration file; report
                 summary, table, plots and run record checked against them
  uneven-calibration  shards of -L whose windows hold different candidate counts
                 merge into one unsharded run; the merge refuses a shard
                 calibrated with other settings
  father         the same for the default father mode
  both           the same for -b, on a table of children
  parents        the same for -b -L on the table of children: one calibration
                 read by 3 shards; report summary (with the children whose
                 alternative has one member a parent), table order and run record
  significance   2 shards with -n: every column but the significance identical
  no-candidate   more shards than pairs and a list that leaves no candidate:
                 empty shards and a mean over no scoring (-nan) merge like one run;
                 kinora's warnings reach the report once
  slurm-dry-run  snakemake -n with the SLURM profile parses and plans one calibration
                 and one job per shard
  bad-input      bad configs stop before any job with a message naming the culprit
  browser        the relationship report opened in headless chromium: no script
                 error, sorting and filtering work, the images load, a screenshot
  browser-parents  the same for the parents report

Exit status 77 (skipped) when snakemake is not installed.
"""

import json
import os
import re
import shutil
import tempfile
import subprocess
import sys

SKIPPED = 77
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_END = b"IEND\xaeB`\x82"


class Study:
    """One workflow run in its own scratch folder, with absolute paths only."""

    def __init__(self, source, build, scratch, name):
        self.source = source
        self.build = build
        self.folder = os.path.join(scratch, name)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.output = os.path.join(self.folder, "run")
        examples = os.path.join(source, "examples")
        self.settings = {
            "mode": "father",
            "vcfs": [os.path.join(examples, "simulated.vcf.gz")],
            "mother_child": os.path.join(examples, "mother-child.tsv"),
            "children": os.path.join(examples, "children.tsv"),
            "recombination_rate": 1000000,
            "calibration_pairs": 500,
            "eligibility": os.path.join(examples, "eligible.txt"),
            "posteriors": 3,
            "significance": 0,
            "shards": 3,
            "similarity": False,
            "output_dir": self.output,
            "build_dir": build,
        }

    def config_path(self):
        path = os.path.join(self.folder, "config.yaml")
        with open(path, "w") as out:
            for key, value in self.settings.items():
                out.write(f"{key}: {yaml_value(value)}\n")
        return path

    def snakemake(self, *extra):
        command = ["snakemake", "--snakefile", os.path.join(self.source, "workflow", "Snakefile"),
                   "--directory", self.folder, "--configfile", self.config_path(), *extra]
        return subprocess.run(command, capture_output=True, text=True)

    def run(self):
        finished = self.snakemake("--cores", "2")
        if finished.returncode != 0:
            fail(f"the workflow failed:\n{finished.stdout}\n{finished.stderr}")

    def kinora(self, *options, records="pairs.txt"):
        """One unsharded kinora run on the workflow's own records and population."""
        command = [os.path.join(self.build, "kinora", "kinora"), *options,
                   os.path.join(self.output, records), os.path.join(self.output, "population.txt")]
        finished = subprocess.run(command, capture_output=True)
        if finished.returncode != 0:
            fail(f"{' '.join(command)} failed: {finished.stderr.decode()}")
        return finished.stdout

    def merged(self):
        with open(os.path.join(self.output, "results.txt"), "rb") as results:
            return results.read()


def yaml_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, list):
        return "[" + ", ".join(yaml_value(item) for item in value) + "]"
    if isinstance(value, str):
        return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
    return str(value)


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def expect_same(actual, expected, what):
    if actual != expected:
        fail(f"{what} differ:\n--- expected\n{expected!r}\n--- actual\n{actual!r}")


def table_keys(path, width):
    """The first width fields of each record of an input table."""
    keys = []
    with open(path) as table:
        for line in table:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                keys.append(fields[:width])
    return keys


def check_png(path):
    with open(path, "rb") as image:
        data = image.read()
    if not data.startswith(PNG_SIGNATURE) or not data.endswith(PNG_END):
        fail(f"{path} is not a complete PNG file")


def relationship_rows(text):
    """The result lines of kinora -L or -b -L output, each read by the column names of its header line."""
    lines = text.decode().split("\n")
    names = next(line[1:].split("\t") for line in lines if line.startswith(("#mother\t", "#child\t")))
    return [dict(zip(names, line.split("\t"))) for line in lines if line and not line.startswith(("\t", "#"))]


def relationship_calls(text):
    """Child -> call of kinora -L or -b -L output."""
    return {row["child"]: row["call"] for row in relationship_rows(text)}


def doubtful_mothers(text):
    """How many result lines of kinora -L call the stated mother doubtful."""
    return sum(1 for row in relationship_rows(text) if row["mother_call"] == "doubtful")


def check_report(study, plots, calls=None, doubtful=None):
    """The table and the page show every record of the input table; with calls
    (relationship mode), the summary's counts and the table's call column match
    them, and so does its count of doubtful mothers when given."""
    report = os.path.join(study.output, "report")
    mode = study.settings["mode"]
    children_only = mode in ("both", "parents")
    keys = ["child"] if children_only else ["mother", "child"]
    table_path = study.settings["children" if children_only else "mother_child"]
    expected = table_keys(table_path, len(keys))
    with open(os.path.join(report, "table.tsv")) as table:
        rows = [line.rstrip("\n").split("\t") for line in table]
    expect_same(rows[0][: len(keys) + 1], ["line"] + keys, "report table header")
    expect_same([row[1 : len(keys) + 1] for row in rows[1:]], expected, "report table records")
    with open(os.path.join(report, "report.html")) as page:
        html = page.read()
    body = html[html.index("<tbody>") : html.index("</tbody>")]
    expect_same(body.count("<tr>"), len(expected), "HTML table rows")
    # Every number of the page's table is shown with at most 3 significant figures.
    for full, shown in re.findall(r'<td class="num" data-value="([^"]*)">([^<]*)</td>', body):
        if full != "NA" and float(full) != int(float(full)) and shown != "%.3g" % float(full):
            fail(f"the table shows {full} as {shown}")
    for plain in re.findall(r"<td(?: class=\"\w+\")?>([^<]*)</td>", body):
        if re.fullmatch(r"-?[0-9.]+(e[-+]?[0-9]+)?", plain):
            fail(f"the table shows the number {plain} as text, not right-aligned with 3 significant figures")
    for plot in plots:
        if f'src="{plot}"' not in html:
            fail(f"report.html does not show {plot}")
        check_png(os.path.join(report, plot))
    if calls is not None:
        child_column, call_column = rows[0].index("child"), rows[0].index("call")
        expect_same({row[child_column]: row[call_column] for row in rows[1:]}, calls, "calls of the report table")
        for call in ("strict", "relaxed", "none"):
            count = sum(1 for value in calls.values() if value == call)
            if f'<td>{call}</td><td class="count">{count}</td>' not in html:
                fail(f"the report's summary does not count {count} {call} calls")
    if doubtful is not None and f'<td>doubtful mother</td><td class="count">{doubtful}</td>' not in html:
        fail(f"the report's summary does not count {doubtful} doubtful mothers")


def result_lines(text):
    """The result lines (one per record) of kinora's output."""
    return [line for line in text.decode().split("\n") if line and not line.startswith(("\t", "#"))]


def case_relationship(source, build, scratch):
    study = Study(source, build, scratch, "relationship")
    study.settings.update({"mode": "relationship", "similarity": True, "threads": 2})
    study.run()
    options = ["-L", "-P", "0.8", "-R", "1000000", "-C", "500", "-d", "20231", "-k", "0.01",
               "-e", study.settings["eligibility"], "-p", "3", "-t", "1"]
    direct = study.kinora(*options)
    expect_same(study.merged(), direct, "merged shards and one kinora -L run")
    calibration = os.path.join(study.output, "calibration.txt")
    expect_same(study.kinora(*options, "-I", calibration), direct, "one kinora -L run reading the calibration")
    check_report(study, ["statistic-vs-sites.png", "top-candidates.png", "similarity.png"],
                 relationship_calls(direct), doubtful_mothers(direct))
    with open(os.path.join(study.output, "report", "report.html")) as page:
        html = page.read()
    if f"<td>calibration</td><td>{calibration} " not in html or "-I calibration.txt -f 0 -l 13" not in html:
        fail("the report's run record does not list the calibration file and the shards reading it")


def case_uneven_calibration(source, build, scratch):
    """Windows whose candidate counts differ under an uneven eligibility list
    merge into one unsharded run: every window calibrates as the whole study.
    The merge refuses a shard that was calibrated with other settings."""
    study = Study(source, build, scratch, "uneven-calibration")
    eligibility = os.path.join(study.folder, "uneven.txt")
    with open(eligibility, "w") as out:
        for mother in range(1, 41):
            for male in range(1, 41 if mother <= 20 else 3):
                out.write(f"mother{mother:02d}\tmale{male:02d}\n")
    study.settings.update({"mode": "relationship", "eligibility": eligibility, "shards": 2,
                           "calibration_pairs": 50, "posteriors": 0})
    study.run()
    options = ["-L", "-R", "1000000", "-C", "50", "-k", "0.01", "-e", eligibility]
    expect_same(study.merged(), study.kinora(*options), "merged shards and one kinora -L run")
    # The second shard's window (pairs 20 to 39) calibrated with another seed.
    tally = os.path.join(study.folder, "alone.tally")
    alone = os.path.join(study.folder, "alone.txt")
    write_bytes(alone, study.kinora(*options, "-d", "7", "-f", "20", "-l", "40", "-w", tally))
    shards = os.path.join(study.output, "shards")
    stopped = subprocess.run(["/usr/bin/python3", os.path.join(source, "workflow", "scripts", "merge_shards.py"),
                              "--output", os.path.join(study.folder, "mixed.txt"),
                              "--results", os.path.join(shards, "0.txt"), alone,
                              "--tallies", os.path.join(shards, "0.tally"), tally], capture_output=True, text=True)
    if stopped.returncode == 0 or "did not read the same calibration" not in stopped.stderr:
        fail(f"expected the merge to refuse a shard calibrated with another seed:\n{stopped.stderr}")
    if os.path.exists(os.path.join(study.folder, "mixed.txt")):
        fail("a merged file was left behind")


def case_father(source, build, scratch):
    study = Study(source, build, scratch, "father")
    study.settings.update({"threads": 2})
    study.run()
    direct = study.kinora("-e", study.settings["eligibility"], "-p", "3", "-t", "1")
    expect_same(study.merged(), direct, "merged shards and one kinora run")
    check_report(study, ["margin-vs-sites.png", "top-candidates.png"])


def case_both(source, build, scratch):
    study = Study(source, build, scratch, "both")
    study.settings.update({"mode": "both", "threads": 2, "use_mother_missing": True})
    study.run()
    direct = study.kinora("-b", "-e", study.settings["eligibility"], "-m", "-p", "3", "-t", "1", records="children.txt")
    expect_same(study.merged(), direct, "merged shards and one kinora -b run")
    check_report(study, ["margin-vs-sites.png", "top-candidates.png"])


def case_parents(source, build, scratch):
    study = Study(source, build, scratch, "parents")
    study.settings.update({"mode": "parents", "similarity": True, "threads": 2, "calibration_pairs": 200})
    study.run()
    options = ["-b", "-L", "-P", "0.8", "-R", "1000000", "-C", "200", "-d", "20231", "-k", "0.01",
               "-e", study.settings["eligibility"], "-p", "3", "-t", "1"]
    direct = study.kinora(*options, records="children.txt")
    expect_same(study.merged(), direct, "merged shards and one kinora -b -L run")
    calibration = os.path.join(study.output, "calibration.txt")
    expect_same(study.kinora(*options, "-I", calibration, records="children.txt"), direct,
                "one kinora -b -L run reading the calibration")
    check_report(study, ["statistic-vs-sites.png", "top-candidates.png", "similarity.png"], relationship_calls(direct))
    report = os.path.join(study.output, "report")
    with open(os.path.join(report, "table.tsv")) as table:
        header = table.readline().rstrip("\n").split("\t")
    first = header.index("child") + 1
    expect_same(header[first : first + 7],
                ["parent1", "parent2", "p_parents", "call", "alternative", "key_parent1", "key_parent2"],
                "the parents table's first result columns")
    with open(os.path.join(report, "report.html")) as page:
        html = page.read()
    # Children called none whose best pair's alternative has one member a parent (P1, P2+HS, ...).
    one_parent = sum(1 for row in relationship_rows(direct)
                     if row["call"] == "none" and row["alternative"].split("+")[0] in ("P1", "P2"))
    if f'<td>none, one member a parent</td><td class="count">{one_parent}</td>' not in html:
        fail(f"the report's summary does not count {one_parent} children with one member a parent")
    if "run mode relationship with her as the stated mother" not in html:
        fail("the report does not say how to follow up a child with one member a parent")
    if (f"<td>calibration</td><td>{calibration} " not in html or " -b -L -P 0.8 " not in html
            or "-I calibration.txt -f 0 -l 13" not in html or "makepairs" in html):
        fail("the report's run record does not list the calibration file and the shards reading it")


def case_significance(source, build, scratch):
    study = Study(source, build, scratch, "significance")
    study.settings.update({"significance": 2, "shards": 2, "posteriors": 0})
    study.run()
    merged = result_lines(study.merged())
    direct = result_lines(study.kinora("-e", study.settings["eligibility"]))
    expect_same([line.rsplit("\t", 1)[0] for line in merged], direct, "columns before the significance")
    for line in merged:
        significance = line.rsplit("\t", 1)[1]
        if not 0 <= float(significance) <= 1:
            fail(f"significance out of range in {line!r}")
    check_report(study, ["margin-vs-sites.png"])


def case_no_candidate(source, build, scratch):
    study = Study(source, build, scratch, "no-candidate")
    # Paths starting with '-' reach every program as absolute paths.
    with open(os.path.join(study.folder, "-two-pairs.tsv"), "w") as out:
        out.write("mother01\tchild01\nmother02\tchild02\n")
    # The list pairs two males: valid IDs, but no mother has a mate. Its line
    # naming a stranger makes every shard warn; the report shows the warning once.
    eligibility = os.path.join(study.folder, "males-only.txt")
    with open(eligibility, "w") as out:
        out.write("stranger\tmale01\nmale01\tmale02\n")
    study.output = os.path.join(study.folder, "-run")
    study.settings.update({"mother_child": "-two-pairs.tsv", "eligibility": eligibility, "shards": 3,
                           "output_dir": "-run"})
    study.run()
    direct = study.kinora("-e", eligibility, "-p", "3")
    expect_same(study.merged(), direct, "merged shards and one kinora run")
    if not direct.endswith(b"#mean sample size: -nan\n"):
        fail(f"expected a -nan mean from kinora, found {direct!r}")
    expect_same(sorted(name for name in os.listdir(os.path.join(study.output, "shards")) if name.endswith(".txt")),
                ["0.txt", "1.txt"], "shards of two records (three were asked for)")
    with open(os.path.join(study.output, "report", "report.html")) as page:
        expect_same(page.read().count("stranger"), 1, "warnings naming the stranger in the report")


def case_slurm_dry_run(source, build, scratch):
    study = Study(source, build, scratch, "slurm")
    # A shard count far above the number of records is bounded by it.
    study.settings.update({"mode": "relationship", "shards": 1000000})
    planned = study.snakemake("--dry-run", "--profile", os.path.join(source, "workflow", "profiles", "slurm"))
    if planned.returncode != 0:
        fail(f"dry run with the SLURM profile failed:\n{planned.stdout}\n{planned.stderr}")
    shard_counts = {line.split()[1] for line in planned.stdout.splitlines() if line.startswith("kinora_shard ")}
    if shard_counts != {"40"}:
        fail(f"expected 40 kinora_shard jobs (one per record) in the plan:\n{planned.stdout}")
    if not re.search(r"^calibration +1\b", planned.stdout, re.M):
        fail(f"expected one calibration job in the plan:\n{planned.stdout}")
    if os.path.exists(study.output):
        fail("the dry run created the run folder")


def write_bytes(path, data):
    with open(path, "wb") as out:
        out.write(data)


def case_bad_input(source, build, scratch):
    missing_vcf = os.path.join(scratch, "missing.vcf.gz")
    missing_table = os.path.join(scratch, "none.tsv")
    vcf = os.path.join(source, "examples", "simulated.vcf.gz")
    cases = [
        # (name, settings, text the message must hold); relative names are files written below
        ("missing-vcf", {"vcfs": [missing_vcf]}, f"input file {missing_vcf} does not exist"),
        ("missing-table", {"mother_child": missing_table}, f"input file {missing_table} does not exist"),
        ("unknown-child", {"mother_child": "unknown-child.tsv"}, "line 2 of {folder}/unknown-child.tsv: child 'childX'"),
        ("nobody-eligible", {"eligibility": "nobody.txt"}, "names nobody in the population"),
        ("no-shard", {"shards": 0}, "config key shards: must be a whole number from 1 to 2147483647, found 0"),
        ("unknown-key", {"signficance": 20}, "config key signficance is not known: did you mean significance?"),
        ("unknown-mode", {"mode": "trios"}, "config key mode: expected one of relationship, father, both, parents"),
        ("parents-mother-missing", {"mode": "parents", "use_mother_missing": True},
         "config key use_mother_missing: mode parents (kinora -b -L) already uses every site"),
        ("sampled-range", {"sampled": 1.5}, "config key sampled: expected a number from 0 to 1, found 1.5"),
        ("max-sites-int32", {"max_sites": 2**31}, "config key max_sites: must be a whole number from 0 to 2147483647"),
        ("max-distance-int32", {"max_distance": 2**32}, "config key max_distance: must be a whole number from 0"),
        ("python-shim", {"python": "shim/python3"}, "shim/python3 resolves to {folder}/shim/python3, which cannot "
         "import matplotlib, which the report needs. /usr/bin/python3 has it"),
        ("not-utf8", {"mother_child": "latin1.tsv"}, "line 2 of table {folder}/latin1.tsv is not UTF-8 text"),
        ("cr-only", {"mother_child": "cr.tsv"}, "ends lines with a bare carriage return"),
        ("bom", {"mother_child": "bom.tsv"}, "starts with a UTF-8 byte-order mark"),
        ("braces", {"output_dir": "run{x}"}, "config key output_dir: '{folder}/run{{x}}' holds '{{' or '}}'"),
        ("same-vcf", {"vcfs": [vcf, "same.vcf.gz"]}, "config key vcfs lists {folder}/same.vcf.gz twice"),
        ("overlapping-vcfs", {"vcfs": [vcf, "copy.vcf.gz"]}, "both hold sites of chromosome chr1 between 1915 and"),
    ]
    for name, settings, message in cases:
        study = Study(source, build, scratch, f"bad-{name}")
        folder = study.folder
        for key, value in settings.items():
            if isinstance(value, str) and not os.path.isabs(value) and key != "mode":
                value = os.path.join(folder, value)
            if isinstance(value, list):
                value = [item if os.path.isabs(item) else os.path.join(folder, item) for item in value]
            study.settings[key] = value
        write_bytes(os.path.join(folder, "unknown-child.tsv"), b"mother01\tchild01\nmother02\tchildX\n")
        write_bytes(os.path.join(folder, "nobody.txt"), b"mother01\tsomeone\nstranger\tmale01\n")
        write_bytes(os.path.join(folder, "latin1.tsv"), b"mother01\tchild01\nm\xe8re02\tchild02\n")
        write_bytes(os.path.join(folder, "cr.tsv"), b"mother01\tchild01\rmother02\tchild02\r")
        write_bytes(os.path.join(folder, "bom.tsv"), b"\xef\xbb\xbfmother01\tchild01\n")
        os.makedirs(os.path.join(folder, "shim"))
        write_bytes(os.path.join(folder, "shim", "python3"), b"#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(folder, "shim", "python3"), 0o755)
        os.symlink(vcf, os.path.join(folder, "same.vcf.gz"))
        shutil.copy(vcf, os.path.join(folder, "copy.vcf.gz"))
        message = message.format(folder=folder)
        stopped = study.snakemake("--cores", "1")
        if stopped.returncode == 0 or message not in stopped.stderr + stopped.stdout:
            fail(f"{name}: expected a failure naming {message!r}, got status {stopped.returncode}:\n"
                 f"{stopped.stdout}\n{stopped.stderr}")
        if os.path.exists(study.output):
            fail(f"{name}: a job ran before the bad input was reported")


# Runs in the report before its own script: records script errors and, once
# the page has loaded, sorts by the key column twice, filters for "strict" and
# checks the images, then writes what it saw into the page as JSON.
BROWSER_HARNESS = """<script>
window.seenErrors = [];
window.addEventListener('error', function (event) { window.seenErrors.push(String(event.message)); });
window.addEventListener('load', function () {
  var seen = {errors: window.seenErrors, images: [], sorts: []};
  try {
    Array.prototype.forEach.call(document.images, function (image) {
      seen.images.push({src: image.getAttribute('src'), loaded: image.complete && image.naturalWidth > 0});
    });
    var table = document.getElementById('results');
    var names = Array.prototype.map.call(table.tHead.rows[0].cells, function (cell) { return cell.textContent; });
    var child = names.indexOf('child'), key = names.indexOf('key');
    for (var click = 0; click < 2; click++) {
      table.tHead.rows[0].cells[key].click();
      seen.sorts.push(Array.prototype.map.call(table.tBodies[0].rows, function (row) {
        return [row.cells[child].textContent, parseFloat(row.cells[key].getAttribute('data-value'))];
      }));
    }
    var filter = document.getElementById('filter');
    filter.value = 'strict';
    filter.dispatchEvent(new Event('input'));
    seen.visible = Array.prototype.filter.call(table.tBodies[0].rows, function (row) {
      return row.style.display !== 'none';
    }).map(function (row) { return row.cells[child].textContent; });
    seen.shown = document.getElementById('shown').textContent;
  } catch (error) {
    seen.errors.push('harness: ' + error);
  }
  var out = document.createElement('pre');
  out.id = 'browser-test';
  out.textContent = JSON.stringify(seen);
  document.body.appendChild(out);
});
</script>"""
CHROMIUM_OPTIONS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def chromium(*arguments):
    with tempfile.TemporaryDirectory() as profile:
        command = ["chromium", *CHROMIUM_OPTIONS, f"--user-data-dir={profile}", *arguments]
        finished = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if finished.returncode != 0:
        fail(f"{' '.join(command)} failed:\n{finished.stderr}")
    return finished.stdout


def case_browser(source, build, scratch):
    check_in_browser(source, build, scratch, "browser", {"mode": "relationship"})


def case_browser_parents(source, build, scratch):
    check_in_browser(source, build, scratch, "browser-parents", {"mode": "parents", "calibration_pairs": 200})


def check_in_browser(source, build, scratch, name, settings):
    """A report with calls (sorted by its key column, filtered for 'strict') in headless chromium."""
    if shutil.which("chromium") is None:
        print("chromium is not installed (tools/install-deps.sh installs it): skipped")
        sys.exit(SKIPPED)
    study = Study(source, build, scratch, name)
    study.settings.update({"similarity": True, **settings})
    study.run()
    report = os.path.join(study.output, "report")
    calls = relationship_calls(study.merged())
    # The harness goes into a copy beside the report, so that the images resolve alike.
    with open(os.path.join(report, "report.html")) as page:
        html = page.read()
    probe = os.path.join(report, "browser-test.html")
    with open(probe, "w") as out:
        out.write(html.replace("<head>", "<head>" + BROWSER_HARNESS, 1))
    dom = chromium("--virtual-time-budget=10000", "--dump-dom", "file://" + probe)
    found = re.search(r'<pre id="browser-test">(.*?)</pre>', dom, re.S)
    if not found:
        fail(f"the harness wrote no result into the page:\n{dom[-2000:]}")
    seen = json.loads(found.group(1).replace("&quot;", '"').replace("&amp;", "&"))
    expect_same(seen["errors"], [], "script errors")
    expect_same(sorted(image["src"] for image in seen["images"] if image["loaded"]),
                ["similarity.png", "statistic-vs-sites.png", "top-candidates.png"], "images loaded")
    ascending, descending = seen["sorts"]
    keys = [value for _, value in ascending]
    expect_same(keys, sorted(keys), "key column after one click")
    expect_same([child for child, _ in descending], [child for child, _ in reversed(ascending)],
                "rows after a second click")
    expect_same(len({child for child, _ in ascending}), len(calls), "rows after sorting")
    strict = sorted(child for child, call in calls.items() if call == "strict")
    expect_same(sorted(seen["visible"]), strict, "rows shown by the filter 'strict'")
    expect_same(seen["shown"], str(len(strict)), "count of the rows shown")
    screenshot = os.path.join(study.folder, "report.png")
    chromium("--window-size=1200,2400", f"--screenshot={screenshot}", "file://" + os.path.join(report, "report.html"))
    check_png(screenshot)
    print(f"browser: {len(calls)} rows, {len(strict)} shown by the filter, {len(seen['images'])} images loaded, "
          f"screenshot {os.path.getsize(screenshot)} bytes")


CASES = {
    "relationship": case_relationship,
    "uneven-calibration": case_uneven_calibration,
    "father": case_father,
    "both": case_both,
    "parents": case_parents,
    "significance": case_significance,
    "no-candidate": case_no_candidate,
    "slurm-dry-run": case_slurm_dry_run,
    "bad-input": case_bad_input,
    "browser": case_browser,
    "browser-parents": case_browser_parents,
}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    if shutil.which("snakemake") is None:
        print("snakemake is not installed (tools/install-deps.sh installs it): skipped")
        sys.exit(SKIPPED)
    case, source, build, scratch = sys.argv[1:]
    os.makedirs(scratch, exist_ok=True)
    CASES[case](os.path.abspath(source), os.path.abspath(build), os.path.abspath(scratch))
    print(f"{case}: passed")


if __name__ == "__main__":
    main()
