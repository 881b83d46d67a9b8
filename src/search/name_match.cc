#include "search/name_match.h"

#include <algorithm>

namespace dirhop {
namespace {

// `listed` byte equals `lowered` byte once A to Z are folded.
bool sameFolded(char listed, char lowered) { return foldCase(listed) == lowered; }

}  // namespace

void lowerCase(std::string& text) {
  for (char& c : text) c = foldCase(c);
}

std::int32_t matchPosition(std::string_view abbrev, std::string_view name) {
  if (abbrev.empty()) return 1;
  // Each place where the first byte matches, then the rest; a hot loop of every listing.
  for (std::size_t at = 0; at + abbrev.size() <= name.size(); ++at) {
    if (foldCase(name[at]) != abbrev[0]) continue;
    std::size_t k = 1;
    while (k < abbrev.size() && foldCase(name[at + k]) == abbrev[k]) ++k;
    if (k == abbrev.size()) return static_cast<std::int32_t>(at + 1);
  }
  return abbrev[0] == '*' ? 0 : -1;
}

bool isOneOf(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [name](const std::string& lowered) {
    return std::equal(name.begin(), name.end(), lowered.begin(), lowered.end(), sameFolded);
  });
}

bool admitsSubdirectory(std::string_view abbrev, const std::vector<std::string>& skippedNames,
                        std::string_view listed) {
  return matchPosition(abbrev, listed) >= 0 && !isOneOf(skippedNames, listed);
}

}  // namespace dirhop
