// The settings a caller may give in the environment, read and checked once before any search.
// Unset and empty mean the default.
#pragma once

#include <functional>
#include <string>

#include "search/result_command.h"

namespace dirhop {

// The value of an environment variable, or nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

struct Settings {
  OutputForm form = OutputForm::kShellCommand;  // DIRHOP_OUTPUT (command, path)
  bool everyMatch = false;                      // DIRHOP_MATCHES (first, all)
  bool endLine = false;                         // DIRHOP_END_LINE (0, 1)
  bool quiet = false;                           // DIRHOP_QUIET (0, 1): nothing on the screen
};

// Reads the settings; `commandForm` is the platform's command. False with the message to show
// when a value is not one the setting takes.
bool readSettings(const EnvironmentLookup& env, OutputForm commandForm, Settings& settings,
                  std::string& message);

}  // namespace dirhop
