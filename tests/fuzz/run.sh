#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build (-DKINORA_FUZZ=ON):
#   tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# For each target (all five when none is named): every input of
# tests/fuzz/corpus/<target> once, whole, then SECONDS of fuzzing that starts
# from that corpus. New inputs go to a scratch folder; the committed corpus is
# left as it is. A crash stops the script with the failing input's path.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(population pairs eligibility vcf kinora_run)
# The targets write their input to a file on every run: memory is quicker than a disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR="${TMPDIR:-/dev/shm}"
work="$(mktemp -d "${TMPDIR:-/tmp}/kinora-fuzz-XXXXXX")"
# Only the found faults are kept; the scratch corpus goes on success.
trap '[ "$?" -eq 0 ] && rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
  program="$build/tests/fuzz/fuzz_$target"
  corpus="$here/corpus/$target"
  mkdir -p "$work/$target"
  echo "== fuzz_$target: corpus inputs, then ${seconds} s of fuzzing"
  # The corpus inputs are small: one allocation above 120 MB for any of them is a fault (one of them
  # is a 128 MiB line that the VCF reader must refuse before holding it).
  "$program" -artifact_prefix="$work/$target/" -close_fd_mask=3 -malloc_limit_mb=120 "$corpus"/* \
    > "$work/$target.corpus.log" 2>&1 ||
    { tail -n 60 "$work/$target.corpus.log"; echo "fuzz_$target failed on a corpus input; log kept in $work" >&2; exit 1; }
  echo "corpus: $(grep -c '^Executed ' "$work/$target.corpus.log") inputs ran"
  # A BCF header states its own length, and htslib allocates what it states (up to 4 GiB, of which only
  # the bytes present are touched) before it finds the file short: such a single allocation is allowed
  # here, while the memory actually in use stays under libFuzzer's 2 GB limit. (A record's stated
  # lengths are bounded by genoprep before htslib allocates them.)
  "$program" -max_total_time="$seconds" -max_len=4096 -timeout=20 -close_fd_mask=3 -print_final_stats=1 \
    -malloc_limit_mb=9000 \
    -artifact_prefix="$work/$target/" "$work/$target" "$corpus" > "$work/$target.log" 2>&1 ||
    { tail -n 60 "$work/$target.log"; echo "fuzz_$target failed; inputs and log kept in $work" >&2; exit 1; }
  grep -E "^(stat::number_of_executed_units|stat::new_units_added)" "$work/$target.log" || true
done
echo "fuzz: ${#targets[@]} passed, 0 failed"
