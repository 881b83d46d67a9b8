// The progress line of a person waiting at a terminal: nothing while a search is quick; once it
// has run for a while, one line with the drive and the number of directories entered, redrawn a
// few times a second and taken back before anything else reaches the screen or standard output.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace dirhop {

// How long a search runs before its progress line may first show, unless a test sets it.
inline constexpr long kProgressDelayMs = 300;
// The least time between two drawings of the line: at most ten a second.
inline constexpr long kProgressRedrawMs = 100;
// The columns of a screen that does not tell its width.
inline constexpr std::size_t kAssumedColumns = 80;

// Passes everything on to `inner`, and draws the progress line on it, when its screen is a
// terminal, on the progress calls that come `delayMs` or later into the run that `clock` times.
// The line is cut to fit the screen's width as it is at each drawing.
class ProgressLine final : public Console {
 public:
  ProgressLine(Console& inner, const Clock& clock, long delayMs)
      : inner_(inner), clock_(clock), showFrom_(delayMs) {}

  void screen(std::string_view text) override;
  void out(std::string_view text) override { inner_.out(text); }
  bool flushOutput() override;
  bool outputIsTerminal() override { return inner_.outputIsTerminal(); }
  bool screenIsTerminal() override { return inner_.screenIsTerminal(); }
  std::size_t screenColumns() override { return inner_.screenColumns(); }
  void progress(char drive, long entered) override;

  // Takes the line back from the screen, leaving the cursor where the line began.
  void takeBack();

 private:
  Console& inner_;
  const Clock& clock_;
  long showFrom_;  // on the clock: the first moment the line may be drawn
  long drawnAt_ = 0;
  std::size_t width_ = 0;  // of the line on the screen; 0 while none is
  enum class Screen { kUnknown, kTerminal, kOther } screen_ = Screen::kUnknown;
};

}  // namespace dirhop
