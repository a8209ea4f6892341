/*
 * Counts finished calibration pseudo-pairs reported from many threads, redraws a progress line
 * with an estimate of the time left, and warns once when the early pace projects beyond
 * WARN_SECONDS. text, paceWarning and duration are pure formatters that pairsDone combines while
 * holding its mutex.
 */
#include "kinora/relationship/CalibrationProgress.h"

#include <cmath>
#include <cstdio>

CalibrationProgress::CalibrationProgress(int total, ProgressLine& line, std::ostream& warnings)
    : total(total), line(line), warnings(warnings) {}

void CalibrationProgress::pairsDone(int count) {
  std::lock_guard<std::mutex> lock(mutex);
  done += count;
  const double elapsed = line.elapsedSeconds();
  // The pace is judged once, at the first report reaching PACE_PAIRS or the total, so a
  // calibration shorter than PACE_PAIRS is still judged.
  if (!paceJudged && (done >= PACE_PAIRS || done >= total)) {
    paceJudged = true;
    std::string warning = paceWarning(done, total, elapsed);
    if (!warning.empty()) {
      // The line is cleared first so that the warning does not print over it.
      line.clear();
      warnings << warning << std::endl;
    }
  }
  if (done >= total)
    line.clear();
  else
    line.show(text(done, total, elapsed));
}

std::string CalibrationProgress::text(int done, int total, double elapsed) {
  std::string shown = "kinora: calibration, " + std::to_string(done) + " of " + std::to_string(total) + " pseudo-pairs";
  // The time left scales the elapsed time by the pairs remaining: 100 of 400 done in 30 s gives 30
  // * 300 / 100 = 90 s.
  if (done > 0 && done < total) shown += ", about " + duration(elapsed * (total - done) / done) + " left";
  return shown;
}

std::string CalibrationProgress::paceWarning(int done, int total, double elapsed) {
  if (done <= 0) return "";
  // Example: 64 pairs in 20 s out of 20000 project 6250 s, over WARN_SECONDS, shown as "1 h 44
  // min"; the negated test also stays silent on NaN.
  const double whole = elapsed * total / done;
  if (!(whole > WARN_SECONDS)) return "";
  return "kinora: warning: at the pace of its first " + std::to_string(done) + " pseudo-pairs the calibration (-C " +
         std::to_string(total) + ") takes about " + duration(whole) +
         "; lower -C, add threads (-t), or calibrate once and reuse the file (-O, -I)";
}

std::string CalibrationProgress::duration(double seconds) {
  // Rounds to whole seconds before splitting, so 3725 s gives "1 h 02 min", with the seconds
  // dropped.
  const long whole = std::lround(seconds);
  char text[64];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole % 3600 / 60);
  else if (whole >= 60)
    std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%ld s", whole);
  return text;
}
