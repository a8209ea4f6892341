"""The settings of one study run, read from the workflow's config and checked
before any job runs, so that bad input stops the run with one message that
names the file, the key or the ID to fix."""

import os
import re
import subprocess

# Separators of fields in the mother-child table and the eligibility list,
# as makepairs and kinora split them.
FIELD_SEPARATORS = re.compile(r"[ \t\n\r]+")
# kinora reads "NA" as the first field of an eligibility line as this ID.
ELIGIBILITY_NA_ID = "emptygenotype"
PROGRAMS = {
    "genoprep": "genoprep/genoprep",
    "makepairs": "tools/makepairs",
    "kinora": "kinora/kinora",
}


class StudyError(Exception):
    """Bad input, reported with a message for the user."""


def fields_of(line):
    return [field for field in FIELD_SEPARATORS.split(line) if field]


class MotherChildRow:
    def __init__(self, line_number, fields):
        self.line_number = line_number
        self.mother = fields[0]
        self.child = fields[1]


class StudyConfig:
    """Reads the config dictionary; every check raises StudyError."""

    def __init__(self, config):
        if not config:
            raise StudyError(
                "no configuration: run with --configfile workflow/config.yaml "
                "(or a copy of it edited for your study)"
            )
        self.config = config
        self.vcfs = self._file_list("vcfs")
        self.mother_child = self._file("mother_child")
        self.eligibility = self._optional_file("eligibility")
        self.output_dir = self._text("output_dir", "results/study")
        self.build_dir = os.path.abspath(self._text("build_dir", "build"))
        self.python = self._text("python", "/usr/bin/python3")
        self.pseudocount = self._number_text("pseudocount", 0.01)
        self.site_limits = [self._limit(key) for key in ("min_distance", "max_distance", "max_sites")]
        self.use_mother_missing = self._flag("use_mother_missing", False)
        self.posteriors = self._count("posteriors", 0, minimum=0)
        self.significance = self._count("significance", 0, minimum=0)
        self.shards = self._count("shards", 1, minimum=1)
        self.threads = self._count("threads", 1, minimum=1)
        self.similarity = self._flag("similarity", False)
        self.report_pairs = [str(child) for child in self._list("report_pairs")]
        self.programs = {name: os.path.join(self.build_dir, path) for name, path in PROGRAMS.items()}

    def check_inputs(self):
        """Checks the files, the IDs and the tools; returns the number of pair records."""
        self._check_files_exist()
        self._check_programs()
        self._check_report_python()
        samples = self._common_samples()
        rows = self._mother_child_rows()
        self._check_rows_in_samples(rows, samples)
        if self.eligibility:
            self._check_eligibility_names_population(samples)
        self._check_report_pairs(rows)
        return len(rows)

    def count_records(self):
        """The number of pair records that makepairs writes from the table."""
        return len(self._mother_child_rows())

    def kinora_options(self):
        """kinora's options for father inference, shared by every shard."""
        options = []
        if self.eligibility:
            options += ["-e", self.eligibility]
        if self.use_mother_missing:
            options.append("-m")
        if self.posteriors > 0:
            options += ["-p", str(self.posteriors)]
        if self.significance > 0:
            options += ["-n", str(self.significance)]
        return options

    def shard_window(self, shard, records):
        """Records [first, end) of one shard: consecutive, sizes differing by at most one."""
        first = shard * records // self.shards
        end = (shard + 1) * records // self.shards
        return first, end

    # --- reading the keys -------------------------------------------------

    def _value(self, key, default=None):
        value = self.config.get(key, default)
        return default if value is None else value

    def _text(self, key, default):
        value = self._value(key, default)
        if isinstance(value, (list, dict)) or str(value) == "":
            raise StudyError(f"config key {key}: expected a text, found {value!r}")
        return str(value)

    def _list(self, key):
        value = self._value(key, [])
        return value if isinstance(value, list) else [value]

    def _file_list(self, key):
        files = [str(name) for name in self._list(key) if str(name) != ""]
        if not files:
            raise StudyError(f"config key {key}: no file given")
        return files

    def _file(self, key):
        value = self._value(key, "")
        if str(value) == "":
            raise StudyError(f"config key {key}: no file given")
        return str(value)

    def _optional_file(self, key):
        value = self._value(key, "")
        return str(value) if str(value) != "" else None

    def _flag(self, key, default):
        value = self._value(key, default)
        # YAML gives a bool, snakemake --config key=value the text.
        text = str(value).lower()
        if text not in ("true", "false"):
            raise StudyError(f"config key {key}: expected true or false, found {value!r}")
        return text == "true"

    def _count(self, key, default, minimum):
        value = self._value(key, default)
        if isinstance(value, bool) or not isinstance(value, int):
            try:
                value = int(str(value), 10)
            except ValueError:
                raise StudyError(f"config key {key}: expected a whole number, found {value!r}") from None
        if value < minimum:
            raise StudyError(f"config key {key}: must be at least {minimum}, found {value}")
        return value

    def _number_text(self, key, default):
        value = self._value(key, default)
        try:
            number = float(value)
        except (TypeError, ValueError):
            raise StudyError(f"config key {key}: expected a number, found {value!r}") from None
        if not number >= 0 or number == float("inf"):
            raise StudyError(f"config key {key}: expected a finite number >= 0, found {value!r}")
        return str(value)

    def _limit(self, key):
        """A genoprep site limit: '.' for its default, or a whole number >= 0."""
        value = self._value(key, ".")
        if str(value) == ".":
            return "."
        return str(self._count(key, None, minimum=0))

    # --- checking the inputs ----------------------------------------------

    def _check_files_exist(self):
        named = [("vcfs", name) for name in self.vcfs] + [("mother_child", self.mother_child)]
        if self.eligibility:
            named.append(("eligibility", self.eligibility))
        for key, name in named:
            if not os.path.isfile(name):
                reason = "is not a file" if os.path.exists(name) else "does not exist"
                raise StudyError(f"input file {name} {reason} (config key {key})")

    def _check_programs(self):
        for name, path in self.programs.items():
            if not os.access(path, os.X_OK):
                raise StudyError(
                    f"program {path} is missing: build the project first "
                    f"(config key build_dir names the build folder)"
                )

    def _check_report_python(self):
        try:
            found = subprocess.run(
                [self.python, "-c", "import matplotlib"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
            ).returncode == 0
        except OSError:
            found = False
        if not found:
            raise StudyError(
                f"{self.python} cannot import matplotlib, which the report needs: run tools/install-deps.sh "
                f"(it installs python3-matplotlib), or name another interpreter in config key python"
            )

    def _samples_of(self, vcf):
        try:
            listing = subprocess.run(["bcftools", "query", "-l", vcf], capture_output=True, text=True)
        except OSError:
            raise StudyError("bcftools is missing: run tools/install-deps.sh") from None
        if listing.returncode != 0:
            raise StudyError(f"cannot read the samples of {vcf}: {listing.stderr.strip()}")
        return listing.stdout.splitlines()

    def _common_samples(self):
        """The samples of the first VCF; the others must list the same ones in the same order."""
        first = self._samples_of(self.vcfs[0])
        for vcf in self.vcfs[1:]:
            if self._samples_of(vcf) != first:
                raise StudyError(
                    f"{vcf} does not hold the same samples in the same order as {self.vcfs[0]}; "
                    f"the files are concatenated, so they must"
                )
        return set(first)

    def _mother_child_rows(self):
        rows = []
        with open(self.mother_child) as table:
            for line_number, line in enumerate(table, start=1):
                fields = fields_of(line)
                if not fields or fields[0].startswith("#"):
                    continue
                if len(fields) < 2:
                    raise StudyError(
                        f"line {line_number} of {self.mother_child}: expected a mother ID and a child ID, "
                        f"found {line.rstrip()!r}"
                    )
                rows.append(MotherChildRow(line_number, fields))
        if not rows:
            raise StudyError(f"{self.mother_child} names no mother and child")
        return rows

    def _check_rows_in_samples(self, rows, samples):
        missing = []
        for row in rows:
            for role, sample in (("mother", row.mother), ("child", row.child)):
                if sample not in samples:
                    missing.append(f"line {row.line_number} of {self.mother_child}: {role} '{sample}'")
        if missing:
            raise StudyError(
                f"{len(missing)} ID(s) of the mother-child table are not samples of the VCF file(s):\n  "
                + "\n  ".join(missing)
            )

    def _check_eligibility_names_population(self, samples):
        with open(self.eligibility) as pairs:
            for line in pairs:
                fields = fields_of(line)
                if len(fields) != 2:
                    continue
                if fields[0] == "NA":
                    fields[0] = ELIGIBILITY_NA_ID
                if fields[0] in samples and fields[1] in samples:
                    return
        raise StudyError(
            f"eligibility list {self.eligibility} names nobody in the population: no line pairs two "
            f"samples of the VCF file(s), so no candidate could be ranked"
        )

    def _check_report_pairs(self, rows):
        children = {row.child for row in rows}
        for child in self.report_pairs:
            if child not in children:
                raise StudyError(f"config key report_pairs: child '{child}' is not in {self.mother_child}")
