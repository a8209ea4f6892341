#ifndef KINORA_PROGRESSLINE_H
#define KINORA_PROGRESSLINE_H

#include <chrono>
#include <ostream>
#include <string>

/**
 * One status line for long runs, redrawn in place ("\r", the text, erase to
 * the end of the line). It is drawn only when enabled, which by default
 * means that standard error is a terminal, so that redirected output and
 * logs never see it; redraws come at most a few times a second.
 */
class ProgressLine {
public:
  /** Draws on standard error when it is a terminal. */
  ProgressLine();
  /** Draws on out when enabled (for tests). */
  ProgressLine(std::ostream& out, bool enabled);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool isEnabled() const { return enabled; }
  /** Shows text, unless the last redraw is less than a moment ago and force is false. */
  void show(const std::string& text, bool force = false);
  /** Erases the line, if one is shown, before other output reaches the terminal. */
  void clear();
  /** @return the seconds since the line was created. */
  double elapsedSeconds() const;

private:
  std::ostream& out;
  bool enabled;
  bool shown;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastDrawn;
};

#endif
