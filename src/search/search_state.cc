#include "search/search_state.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace dirhop {

void clearLevels(SearchState& s) {
  std::fill(s.levelHead.begin(), s.levelHead.end(), nullptr);
  std::fill(s.levelCursor.begin(), s.levelCursor.end(), nullptr);
}

void setUpLevels(SearchState& s, std::string_view startPath) {
  std::size_t slots = static_cast<std::size_t>(s.level + (s.argCount - s.firstAbbrevIndex)) + 1;
  s.levelHead.assign(slots, nullptr);
  s.levelCursor.assign(slots, nullptr);
  s.levelMark.assign(slots + 1, Arena::Mark{});
  placeStartCandidate(s, startPath);
}

void placeStartCandidate(SearchState& s, std::string_view path) {
  Candidate* start = newCandidate(s, 0, path, '\0', "");
  auto level = static_cast<std::size_t>(s.level);
  s.levelHead[level] = start;
  s.levelCursor[level] = start;
  s.levelMark[level + 1] = s.candidates.mark();
}

Candidate* newCandidate(SearchState& s, std::int32_t position, std::string_view parentPath,
                        char separator, std::string_view name) {
  std::size_t length = parentPath.size() + (separator ? 1 : 0) + name.size();
  void* block = s.candidates.allocate(offsetof(Candidate, path) + length + 1);
  auto* c = static_cast<Candidate*>(block);
  c->next = nullptr;
  c->position = position;
  c->pathLength = static_cast<std::uint32_t>(length);
  char* out = c->path;
  std::memcpy(out, parentPath.data(), parentPath.size());
  out += parentPath.size();
  if (separator) *out++ = separator;
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
  return c;
}

}  // namespace dirhop
