#include "search/screen_words.h"

namespace dirhop {

ScreenWords wordsForAPerson(const PlatformTraits& traits, bool skipsLevels, bool spansLevels) {
  ScreenWords words;
  if (traits.separator == '\\') {
    // The command interpreter passes ** as typed, and z.cmd sets no DIRHOP_GLOBSTAR.
    words.usageSeeAlso = msg::kPersonUsageSeeAlsoWindows;
    words.separator = msg::kPersonSeparatorWindows;
    words.howToAsk = skipsLevels ? msg::kAskAnyDepthWindows : msg::kAskLevelsWindows;
    words.howToAsk += spansLevels ? msg::kAskSpans : msg::kAskGlobstar;
    words.howToAsk += msg::kAskManualWindows;
    return words;
  }
  words.usageExample = msg::kPersonUsageExample;
  words.usageSeeAlso = msg::kPersonUsageSeeAlso;
  words.separator = msg::kPersonSeparator;
  words.driveNotFound = msg::kPersonDriveNotFound;
  words.howToAsk = skipsLevels ? msg::kAskAnyDepth : msg::kAskLevels;
  // Unquoted, a shell may expand ** into names before the program sees it.
  words.howToAsk += spansLevels ? msg::kAskQuoted : msg::kAskGlobstar;
  words.howToAsk += msg::kAskManual;
  return words;
}

}  // namespace dirhop
