// The screen, standard output and the end of the process. Messages go to the screen, the result
// command alone to standard output.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace dirhop {

class Clock;

class Console {
 public:
  virtual ~Console() = default;

  // Writes text at the cursor on the user's screen; it never reaches standard output.
  virtual void screen(std::string_view text) = 0;

  // Adds text to standard output; it is held until flushOutput.
  virtual void out(std::string_view text) = 0;

  // Writes out what standard output holds. False when it could not be written whole.
  virtual bool flushOutput() = 0;

  // From now on standard output is written only until the run ends, `runMs` (0: no limit) on
  // `clock`: a flush that would wait longer for a reader fails there.
  virtual void endOutputAt(const Clock& clock, long runMs) {
    (void)clock;
    (void)runMs;
  }

  // True when standard output is a terminal: nobody captures what the program writes there.
  virtual bool outputIsTerminal() = 0;

  // True when the screen is a terminal, where a line can be drawn and taken back.
  virtual bool screenIsTerminal() { return false; }

  // How many columns the screen has, asked anew each time (a window may be resized); 0 when it
  // does not tell.
  virtual std::size_t screenColumns() { return 0; }

  // A line `width` columns wide stands drawn on the screen, the cursor at its start; 0 when none
  // does. Should the process be ended by a signal (an interrupt from the keyboard, a hang-up, a
  // termination) while one does, the console covers it with blanks on the way out.
  virtual void lineShown(std::size_t width) { (void)width; }

  // The search has entered `entered` directories so far, on drive `drive` ('\0' when no drive is
  // in use). Called for every directory entered: it must cost next to nothing.
  virtual void progress(char drive, long entered) {
    (void)drive;
    (void)entered;
  }
};

}  // namespace dirhop
