#include "search/settings.h"

#include <initializer_list>
#include <string_view>

#include "search/messages.h"

namespace dirhop {
namespace {

// "NAME" and its value shown in a message; bytes that would act on a terminal show as '?'.
std::string badValue(const char* name, std::string_view value, const char* accepted) {
  std::string shown(value);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::string text = msg::kBadSetting;
  text.replace(text.find("NAME"), 4, name);
  text.replace(text.find("VALUE"), 5, shown);
  text.replace(text.find("ACCEPTED"), 8, accepted);
  return text;
}

// The index of the value of `name` among `choices`: 0, the default, when unset or empty; -1 with
// the message when it is none of them.
int choose(const EnvironmentLookup& env, const char* name,
           std::initializer_list<std::string_view> choices, const char* accepted,
           std::string& message) {
  const char* value = env(name);
  if (value == nullptr || value[0] == '\0') return 0;
  int index = 0;
  for (std::string_view choice : choices) {
    if (choice == value) return index;
    ++index;
  }
  message = badValue(name, value, accepted);
  return -1;
}

}  // namespace

bool readSettings(const EnvironmentLookup& env, OutputForm commandForm, Settings& settings,
                  std::string& message) {
  settings = Settings{};
  int output = choose(env, "DIRHOP_OUTPUT", {"command", "path"}, "command or path", message);
  if (output < 0) return false;
  int matches = choose(env, "DIRHOP_MATCHES", {"first", "all"}, "first or all", message);
  if (matches < 0) return false;
  int endLine = choose(env, "DIRHOP_END_LINE", {"0", "1"}, "0 or 1", message);
  if (endLine < 0) return false;
  int quiet = choose(env, "DIRHOP_QUIET", {"0", "1"}, "0 or 1", message);
  if (quiet < 0) return false;
  settings.quiet = quiet == 1;
  settings.everyMatch = matches == 1;
  settings.endLine = endLine == 1;
  // Every match is a list, whatever the form asked for.
  if (settings.everyMatch) {
    settings.form = OutputForm::kPathList;
  } else {
    settings.form = output == 1 ? OutputForm::kPath : commandForm;
  }
  return true;
}

}  // namespace dirhop
