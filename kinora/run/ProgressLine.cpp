/*
 * Draws a throttled status line on a stream, by default standard error when it is a terminal. show
 * and clear share shown and lastDrawn. The first show always draws, and later ones wait
 * REDRAW_SECONDS unless forced. clear erases only a line that was drawn.
 */
#include "kinora/run/ProgressLine.h"

#include <unistd.h>

#include <iostream>

namespace {

const double REDRAW_SECONDS = 0.25;
const char* const ERASE_TO_END = "\033[K";

}  // namespace

// isatty returns 1 only for a terminal, so redirected standard error never gets the line.
ProgressLine::ProgressLine() : ProgressLine(std::cerr, isatty(STDERR_FILENO) == 1) {}

ProgressLine::ProgressLine(std::ostream& out, bool enabled)
    : out(out), enabled(enabled), shown(false), start(std::chrono::steady_clock::now()), lastDrawn(start) {}

void ProgressLine::show(const std::string& text, bool force) {
  if (!enabled) return;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (shown && !force && std::chrono::duration<double>(now - lastDrawn).count() < REDRAW_SECONDS) return;
  out << '\r' << text << ERASE_TO_END << std::flush;
  shown = true;
  lastDrawn = now;
}

void ProgressLine::clear() {
  if (!shown) return;
  // A carriage return and then erase-to-end leave the cursor at column 0 for the next output.
  out << '\r' << ERASE_TO_END << std::flush;
  shown = false;
}

double ProgressLine::elapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
