"""The settings of one study run, read from the workflow's config and checked
before any job runs, so that bad input stops the run with one message that
names the file, the key or the ID to fix."""

import difflib
import os
import re
import shutil
import subprocess

# Separators of fields in the tables and the eligibility list, as makepairs
# and kinora split them.
FIELD_SEPARATORS = re.compile(r"[ \t\n\r]+")
# kinora reads "NA" as the first field of an eligibility line as this ID.
ELIGIBILITY_NA_ID = "emptygenotype"
PROGRAMS = {
    "genoprep": "genoprep/genoprep",
    "makepairs": "tools/makepairs",
    "kinora": "kinora/kinora",
}
MODES = ("relationship", "father", "both", "parents")
# kinora's options for each mode; the father mode has none.
MODE_OPTIONS = {"relationship": ["-L"], "father": [], "both": ["-b"], "parents": ["-b", "-L"]}
# The modes whose table lists children alone (kinora -b reads the children file).
CHILDREN_MODES = ("both", "parents")
# The modes calibrated once on the whole study, with the relationship settings.
CALIBRATED_MODES = ("relationship", "parents")
# The interpreter with Debian's python3-matplotlib.
DEBIAN_PYTHON = "/usr/bin/python3"
# genoprep and kinora read whole numbers as signed 32-bit values.
INT32_MAX = 2**31 - 1
UTF8_BOM = b"\xef\xbb\xbf"

# Every key the workflow reads, with the modes that use it (None: every mode).
KEYS = {
    "mode": None,
    "vcfs": None,
    "mother_child": ("relationship", "father"),
    "children": CHILDREN_MODES,
    "eligibility": None,
    "pseudocount": None,
    "min_distance": None,
    "max_distance": None,
    "max_sites": None,
    "sampled": CALIBRATED_MODES,
    "recombination_rate": CALIBRATED_MODES,
    "calibration_pairs": CALIBRATED_MODES,
    "calibration_seed": CALIBRATED_MODES,
    "use_mother_missing": ("father", "both"),
    "significance": ("father",),
    "posteriors": None,
    "shards": None,
    "threads": None,
    "similarity": None,
    "report_pairs": None,
    "output_dir": None,
    "build_dir": None,
    "python": None,
}
PATH_KEYS = ("vcfs", "mother_child", "children", "eligibility", "output_dir", "build_dir")


class StudyError(Exception):
    """Bad input, reported with a message for the user."""


def fields_of(line):
    return [field for field in FIELD_SEPARATORS.split(line) if field]


def read_text_lines(path, what):
    """The lines of a table as makepairs and kinora split them (at LF; a CR before
    it is a blank). A file they would read otherwise than this check is refused."""
    with open(path, "rb") as table:
        data = table.read()
    if data.startswith(UTF8_BOM):
        raise StudyError(
            f"{what} {path} starts with a UTF-8 byte-order mark, which would become part of its first ID: "
            f"save it without one (for example: sed -i '1s/^\\xEF\\xBB\\xBF//' {path})"
        )
    if re.search(rb"\r(?!\n)", data):
        raise StudyError(
            f"{what} {path} ends lines with a bare carriage return (CR): the programs read lines ending in LF "
            f"or CRLF; convert it, for example: tr '\\r' '\\n' < old > new"
        )
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        line_number = data[: error.start].count(b"\n") + 1
        raise StudyError(f"line {line_number} of {what} {path} is not UTF-8 text: save it as UTF-8") from None
    return text.split("\n")


class TableRow:
    def __init__(self, line_number, fields):
        self.line_number = line_number
        self.fields = fields


class StudyConfig:
    """Reads the config dictionary; every check raises StudyError."""

    def __init__(self, config):
        if not config:
            raise StudyError(
                "no configuration: run with --configfile workflow/config.yaml "
                "(or a copy of it edited for your study)"
            )
        self.config = config
        self._check_known_keys()
        self.mode = self._choice("mode", MODES, "relationship")
        self.vcfs = [self._path(name, "vcfs") for name in self._file_list("vcfs")]
        self.table_key = "children" if self.mode in CHILDREN_MODES else "mother_child"
        self.table = self._path(self._file(self.table_key), self.table_key)
        eligibility = self._optional_file("eligibility")
        self.eligibility = self._path(eligibility, "eligibility") if eligibility else None
        self.output_dir = self._path(self._text("output_dir", "results/study"), "output_dir")
        self.build_dir = self._path(self._text("build_dir", "build"), "build_dir")
        self.python = self._text("python", DEBIAN_PYTHON)
        self.pseudocount = self._number_text("pseudocount", 0.01, 0, 1)
        self.site_limits = [self._limit(key) for key in ("min_distance", "max_distance", "max_sites")]
        self.sampled = self._number_text("sampled", 0.8, 0, 1)
        self.recombination_rate = self._number_text("recombination_rate", 1, 0, 1000000)
        self.calibration_pairs = self._count("calibration_pairs", 2000, 1, 10000000)
        self.calibration_seed = self._count("calibration_seed", 20231, 0, 4294967295)
        self.use_mother_missing = self._flag("use_mother_missing", False)
        self.posteriors = self._count("posteriors", 0, 0, INT32_MAX)
        self.significance = self._count("significance", 0, 0, INT32_MAX)
        self.requested_shards = self._count("shards", 1, 1, INT32_MAX)
        self.threads = self._count("threads", 1, 1, 1024)
        self.similarity = self._flag("similarity", False)
        self.report_pairs = [str(child) for child in self._list("report_pairs")]
        self.programs = {name: os.path.join(self.build_dir, path) for name, path in PROGRAMS.items()}
        self.shards = self.requested_shards
        self._check_mode_settings()

    def check_inputs(self):
        """Checks the files, the IDs and the tools; returns the number of records
        (pairs, or children with modes both and parents) and bounds the shards by it."""
        self._check_files_exist()
        self._check_vcfs_distinct()
        self._check_programs()
        self._check_report_python()
        samples = self._common_samples()
        self._check_vcfs_do_not_overlap()
        rows = self._table_rows()
        self._check_rows_in_samples(rows, samples)
        if self.eligibility:
            self._check_eligibility_names_population(samples)
        self._check_report_pairs(rows)
        return self._bound_shards(len(rows))

    def count_records(self):
        """The number of records that the workflow writes from the table."""
        return self._bound_shards(len(self._table_rows()))

    def _bound_shards(self, records):
        # More shards than records would only add empty jobs.
        self.shards = max(1, min(self.requested_shards, records))
        return records

    def kinora_options(self):
        """kinora's options of the chosen mode, shared by every shard."""
        options = list(MODE_OPTIONS[self.mode])
        if self.mode in CALIBRATED_MODES:
            options += ["-P", self.sampled, "-R", self.recombination_rate, "-C", str(self.calibration_pairs),
                        "-d", str(self.calibration_seed), "-k", self.pseudocount]
        if self.eligibility:
            options += ["-e", self.eligibility]
        if self.use_mother_missing and self.mode not in CALIBRATED_MODES:
            options.append("-m")
        if self.posteriors > 0:
            options += ["-p", str(self.posteriors)]
        if self.significance > 0 and self.mode == "father":
            options += ["-n", str(self.significance)]
        return options

    def calibrates(self):
        """Whether one job calibrates on the whole study before the shards read it."""
        return self.mode in CALIBRATED_MODES

    def reads_children(self):
        """Whether kinora's first file is the children file (-b) rather than the pairs file."""
        return self.mode in CHILDREN_MODES

    def shard_window(self, shard, records):
        """Records [first, end) of one shard: consecutive, sizes differing by at most one."""
        first = shard * records // self.shards
        end = (shard + 1) * records // self.shards
        return first, end

    def _check_mode_settings(self):
        """use_mother_missing (-m) is a setting of -b that -b -L cannot honour: refused rather than dropped."""
        if self.mode != "parents":
            return
        if self.use_mother_missing:
            raise StudyError(
                "config key use_mother_missing: mode parents (kinora -b -L) already uses every site where the "
                "child and one member of a pair have data, so it offers no -m: set use_mother_missing to false"
            )

    # --- reading the keys -------------------------------------------------

    def _check_known_keys(self):
        for key in self.config:
            if key in KEYS:
                continue
            closest = difflib.get_close_matches(str(key), KEYS, n=1, cutoff=0.6)
            hint = f"did you mean {closest[0]}?" if closest else "the keys are: " + ", ".join(KEYS)
            raise StudyError(f"config key {key} is not known: {hint} (workflow/config.yaml explains every key)")

    def _value(self, key, default=None):
        value = self.config.get(key, default)
        return default if value is None else value

    def _choice(self, key, choices, default):
        value = str(self._value(key, default))
        if value not in choices:
            raise StudyError(f"config key {key}: expected one of {', '.join(choices)}, found {value!r}")
        return value

    def _text(self, key, default):
        value = self._value(key, default)
        if isinstance(value, (list, dict)) or str(value) == "":
            raise StudyError(f"config key {key}: expected a text, found {value!r}")
        return str(value)

    def _path(self, value, key):
        """An absolute path (so that no argument starts with '-'), without the
        braces that Snakemake would read as wildcards."""
        if "{" in value or "}" in value:
            raise StudyError(
                f"config key {key}: {value!r} holds '{{' or '}}', which Snakemake reads as a wildcard: rename it"
            )
        return os.path.abspath(value)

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
            raise StudyError(f"config key {key}: no file given (mode {self.mode} reads it)")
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

    def _count(self, key, default, low, high):
        value = self._value(key, default)
        if isinstance(value, bool) or not isinstance(value, int):
            try:
                value = int(str(value), 10)
            except ValueError:
                raise StudyError(
                    f"config key {key}: expected a whole number from {low} to {high}, found {value!r}"
                ) from None
        if not low <= value <= high:
            raise StudyError(f"config key {key}: must be a whole number from {low} to {high}, found {value}")
        return value

    def _number_text(self, key, default, low, high):
        """The number as written in the config (passed on as text), checked to lie in [low, high]."""
        value = self._value(key, default)
        try:
            number = float(value) if not isinstance(value, bool) else None
        except (TypeError, ValueError):
            number = None
        if number is None or not low <= number <= high:
            raise StudyError(f"config key {key}: expected a number from {low} to {high}, found {value!r}")
        return str(value)

    def _limit(self, key):
        """A genoprep site limit: '.' for its default, or a whole number it can hold."""
        value = self._value(key, ".")
        if str(value) == ".":
            return "."
        return str(self._count(key, None, 0, INT32_MAX))

    # --- checking the inputs ----------------------------------------------

    def _named_inputs(self):
        named = [("vcfs", name) for name in self.vcfs] + [(self.table_key, self.table)]
        if self.eligibility:
            named.append(("eligibility", self.eligibility))
        return named

    def _check_files_exist(self):
        for key, name in self._named_inputs():
            if not os.path.isfile(name):
                reason = "is not a file" if os.path.exists(name) else "does not exist"
                raise StudyError(f"input file {name} {reason} (config key {key})")

    def _check_vcfs_distinct(self):
        for i, vcf in enumerate(self.vcfs):
            for earlier in self.vcfs[:i]:
                if os.path.samefile(vcf, earlier):
                    raise StudyError(
                        f"config key vcfs lists {vcf} twice (as {earlier} too): every site would count twice"
                    )

    def _check_programs(self):
        for name, path in self.programs.items():
            if not os.access(path, os.X_OK):
                raise StudyError(
                    f"program {path} is missing: build the project first "
                    f"(config key build_dir names the build folder)"
                )

    def _check_report_python(self):
        resolved = shutil.which(self.python)
        try:
            found = resolved is not None and subprocess.run(
                [resolved, "-c", "import matplotlib"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
            ).returncode == 0
        except OSError:
            found = False
        if not found:
            where = f"resolves to {os.path.realpath(resolved)}, which" if resolved else "is not found, so it"
            raise StudyError(
                f"config key python: {self.python} {where} cannot import matplotlib, which the report needs. "
                f"{DEBIAN_PYTHON} has it once tools/install-deps.sh has run (it installs python3-matplotlib); "
                f"a python3 first on PATH may be another interpreter without Debian's modules"
            )

    def _bcftools(self, arguments, what):
        try:
            listing = subprocess.run(["bcftools", *arguments], capture_output=True, text=True)
        except OSError:
            raise StudyError("bcftools is missing: run tools/install-deps.sh") from None
        if listing.returncode != 0:
            raise StudyError(f"cannot read {what}: {listing.stderr.strip()}")
        return listing.stdout.splitlines()

    def _common_samples(self):
        """The samples of the first VCF; the others must list the same ones in the same order."""
        first = self._bcftools(["query", "-l", self.vcfs[0]], f"the samples of {self.vcfs[0]}")
        for vcf in self.vcfs[1:]:
            if self._bcftools(["query", "-l", vcf], f"the samples of {vcf}") != first:
                raise StudyError(
                    f"{vcf} does not hold the same samples in the same order as {self.vcfs[0]}; "
                    f"the files are concatenated, so they must"
                )
        return set(first)

    def _check_vcfs_do_not_overlap(self):
        """Concatenated files whose sites overlap would count those sites twice."""
        if len(self.vcfs) < 2:
            return
        spans = {}  # chromosome -> [(first, last, vcf)]
        for vcf in self.vcfs:
            ranges = {}
            for line in self._bcftools(["query", "-f", "%CHROM\t%POS\n", vcf], f"the sites of {vcf}"):
                chromosome, position = line.split("\t")
                low, high = ranges.get(chromosome, (int(position), int(position)))
                ranges[chromosome] = (min(low, int(position)), max(high, int(position)))
            for chromosome, (low, high) in ranges.items():
                for first, last, other in spans.get(chromosome, []):
                    if low <= last and first <= high:
                        raise StudyError(
                            f"{vcf} and {other} both hold sites of chromosome {chromosome} between "
                            f"{max(low, first)} and {min(high, last)}: the files are concatenated, so each "
                            f"site must be in one file only"
                        )
                spans.setdefault(chromosome, []).append((low, high, vcf))

    def _table_rows(self):
        """The records of the table: mother and child, or (modes both and parents) a child per line."""
        needed = 1 if self.reads_children() else 2
        expected = "a child ID" if needed == 1 else "a mother ID and a child ID"
        rows = []
        for line_number, line in enumerate(read_text_lines(self.table, "table"), start=1):
            fields = fields_of(line)
            if not fields or fields[0].startswith("#"):
                continue
            if len(fields) < needed:
                raise StudyError(f"line {line_number} of {self.table}: expected {expected}, found {line.rstrip()!r}")
            rows.append(TableRow(line_number, fields))
        if not rows:
            raise StudyError(f"{self.table} (config key {self.table_key}) names no {expected[2:]}")
        return rows

    def _roles(self):
        return ("child",) if self.reads_children() else ("mother", "child")

    def _check_rows_in_samples(self, rows, samples):
        missing = []
        for row in rows:
            for role, sample in zip(self._roles(), row.fields):
                if sample not in samples:
                    missing.append(f"line {row.line_number} of {self.table}: {role} '{sample}'")
        if missing:
            raise StudyError(
                f"{len(missing)} ID(s) of the table are not samples of the VCF file(s):\n  " + "\n  ".join(missing)
            )

    def _check_eligibility_names_population(self, samples):
        for line in read_text_lines(self.eligibility, "eligibility list"):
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
        children = {row.fields[len(self._roles()) - 1] for row in rows}
        for child in self.report_pairs:
            if child not in children:
                raise StudyError(f"config key report_pairs: child '{child}' is not in {self.table}")
