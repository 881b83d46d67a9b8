#include "search/progress_line.h"

#include <algorithm>
#include <string>

#include "search/messages.h"

namespace dirhop {

void ProgressLine::screen(std::string_view text) {
  takeBack();
  inner_.screen(text);
}

bool ProgressLine::flushOutput() {
  takeBack();  // a result on the terminal starts where the line was
  return inner_.flushOutput();
}

void ProgressLine::progress(char drive, long entered) {
  long now = clock_.elapsedMs();
  if (now < showFrom_ || (width_ > 0 && now - drawnAt_ < kProgressRedrawMs)) return;
  // Asked only now: a quick search never opens the screen at all.
  if (screen_ == Screen::kUnknown) {
    screen_ = inner_.screenIsTerminal() ? Screen::kTerminal : Screen::kOther;
  }
  if (screen_ != Screen::kTerminal) return;
  std::string text = msg::kProgress;
  std::size_t at = text.find("X:");
  if (drive != '\0') {
    text[at] = drive;
  } else {
    text.erase(at, 3);
  }
  text.replace(text.find("N"), 1, std::to_string(entered));
  // One column short of the screen's width: a line that fills it moves the cursor to the next
  // line on some terminals, and a wider one wraps; either way each drawing would leave a line
  // behind. The text is ASCII: a byte is a column.
  std::size_t columns = inner_.screenColumns();
  std::size_t fits = (columns == 0 ? kAssumedColumns : columns) - 1;
  if (fits == 0) return;
  if (text.size() > fits) text.resize(fits);
  // Spaces over what a longer line before left, as far as the screen is wide now; then the
  // cursor goes back to the line's start, where any other text is written over it.
  std::size_t shown = text.size();
  width_ = std::min(width_, fits);
  if (shown < width_) text.append(width_ - shown, ' ');
  width_ = std::max(width_, shown);
  inner_.lineShown(width_);  // before it shows: an interrupt at any moment finds it covered
  inner_.screen("\r" + text + "\r");
  drawnAt_ = now;
}

void ProgressLine::takeBack() {
  if (width_ == 0) return;
  inner_.screen(std::string(width_, ' ') + "\r");
  inner_.lineShown(0);
  width_ = 0;
}

}  // namespace dirhop
