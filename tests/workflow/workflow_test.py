"""Runs the study workflow (workflow/Snakefile) on the bundled example.

  workflow_test.py <case> <source-dir> <build-dir> <scratch-dir>

Cases:
  sharded        3 shards of 2 threads without -n: results byte-identical to one
                 single-threaded kinora run;
                 report table, HTML rows and plots checked
  significance   2 shards with -n: every column but the significance identical
  no-candidate   more shards than pairs and a list that leaves no candidate:
                 empty shards and a mean over no scoring (-nan) merge like one run;
                 kinora's warnings reach the report once
  slurm-dry-run  snakemake -n with the SLURM profile parses and plans one job per shard
  bad-input      bad configs stop before any job with a message naming the culprit

Exit status 77 (skipped) when snakemake is not installed.
"""

import os
import shutil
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
            "vcfs": [os.path.join(examples, "simulated.vcf.gz")],
            "mother_child": os.path.join(examples, "mother-child.tsv"),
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

    def kinora(self, *options):
        """One unsharded kinora run on the workflow's own pairs and population."""
        command = [os.path.join(self.build, "kinora", "kinora"), *options,
                   os.path.join(self.output, "pairs.txt"), os.path.join(self.output, "population.txt")]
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


def table_pairs(path):
    pairs = []
    with open(path) as table:
        for line in table:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                pairs.append(fields[:2])
    return pairs


def check_png(path):
    with open(path, "rb") as image:
        data = image.read()
    if not data.startswith(PNG_SIGNATURE) or not data.endswith(PNG_END):
        fail(f"{path} is not a complete PNG file")


def check_report(study, plots):
    report = os.path.join(study.output, "report")
    expected_pairs = table_pairs(study.settings["mother_child"])
    with open(os.path.join(report, "table.tsv")) as table:
        rows = [line.rstrip("\n").split("\t") for line in table]
    expect_same(rows[0][:3], ["line", "mother", "child"], "report table header")
    expect_same([row[1:3] for row in rows[1:]], expected_pairs, "report table pairs")
    with open(os.path.join(report, "report.html")) as page:
        html = page.read()
    expect_same(html.count("<tr><td>"), len(expected_pairs), "HTML table rows")
    for plot in plots:
        if f'src="{plot}"' not in html:
            fail(f"report.html does not show {plot}")
        check_png(os.path.join(report, plot))


def result_lines(text):
    """The result lines (one per pair) of kinora's output."""
    return [line for line in text.decode().split("\n") if line and not line.startswith(("\t", "#"))]


def case_sharded(source, build, scratch):
    study = Study(source, build, scratch, "sharded")
    study.settings.update({"similarity": True, "threads": 2})
    study.run()
    direct = study.kinora("-e", study.settings["eligibility"], "-p", "3", "-t", "1")
    expect_same(study.merged(), direct, "merged shards and one kinora run")
    check_report(study, ["margin-vs-sites.png", "top-candidates.png", "similarity.png"])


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
    table = os.path.join(study.folder, "two-pairs.tsv")
    with open(table, "w") as out:
        out.write("mother01\tchild01\nmother02\tchild02\n")
    # The list pairs two males: valid IDs, but no mother has a mate. Its line
    # naming a stranger makes every shard warn; the report shows the warning once.
    eligibility = os.path.join(study.folder, "males-only.txt")
    with open(eligibility, "w") as out:
        out.write("stranger\tmale01\nmale01\tmale02\n")
    study.settings.update({"mother_child": table, "eligibility": eligibility, "shards": 3})
    study.run()
    direct = study.kinora("-e", eligibility, "-p", "3")
    expect_same(study.merged(), direct, "merged shards and one kinora run")
    if not direct.endswith(b"#mean sample size: -nan\n"):
        fail(f"expected a -nan mean from kinora, found {direct!r}")
    with open(os.path.join(study.output, "report", "report.html")) as page:
        expect_same(page.read().count("stranger"), 1, "warnings naming the stranger in the report")


def case_slurm_dry_run(source, build, scratch):
    study = Study(source, build, scratch, "slurm")
    planned = study.snakemake("--dry-run", "--profile", os.path.join(source, "workflow", "profiles", "slurm"))
    if planned.returncode != 0:
        fail(f"dry run with the SLURM profile failed:\n{planned.stdout}\n{planned.stderr}")
    shard_counts = {line.split()[1] for line in planned.stdout.splitlines() if line.startswith("kinora_shard ")}
    if shard_counts != {"3"}:
        fail(f"expected 3 kinora_shard jobs in the plan:\n{planned.stdout}")
    if os.path.exists(study.output):
        fail("the dry run created the run folder")


def case_bad_input(source, build, scratch):
    missing_vcf = os.path.join(scratch, "missing.vcf.gz")
    missing_table = os.path.join(scratch, "none.tsv")
    cases = [
        # (name, settings, text the message must hold)
        ("missing-vcf", {"vcfs": [missing_vcf]}, f"input file {missing_vcf} does not exist"),
        ("missing-table", {"mother_child": missing_table}, f"input file {missing_table} does not exist"),
        ("unknown-child", {"mother_child": "unknown-child.tsv"}, "line 2 of {table}: child 'childX'"),
        ("nobody-eligible", {"eligibility": "nobody.txt"}, "names nobody in the population"),
        ("no-shard", {"shards": 0}, "config key shards: must be at least 1"),
    ]
    for name, settings, message in cases:
        study = Study(source, build, scratch, f"bad-{name}")
        for key, value in settings.items():
            if isinstance(value, str) and not os.path.isabs(value):
                value = os.path.join(study.folder, value)
            study.settings[key] = value
        with open(os.path.join(study.folder, "unknown-child.tsv"), "w") as out:
            out.write("mother01\tchild01\nmother02\tchildX\n")
        with open(os.path.join(study.folder, "nobody.txt"), "w") as out:
            out.write("mother01\tsomeone\nstranger\tmale01\n")
        message = message.format(table=os.path.join(study.folder, "unknown-child.tsv"))
        stopped = study.snakemake("--cores", "1")
        if stopped.returncode == 0 or message not in stopped.stderr + stopped.stdout:
            fail(f"{name}: expected a failure naming {message!r}, got status {stopped.returncode}:\n"
                 f"{stopped.stdout}\n{stopped.stderr}")
        if os.path.exists(study.output):
            fail(f"{name}: a job ran before the bad input was reported")


CASES = {
    "sharded": case_sharded,
    "significance": case_significance,
    "no-candidate": case_no_candidate,
    "slurm-dry-run": case_slurm_dry_run,
    "bad-input": case_bad_input,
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
