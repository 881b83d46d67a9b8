#include "search/search_state.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace dirhop {

void clearLevels(SearchState& s) {
  std::fill(s.levelHead.begin(), s.levelHead.end(), nullptr);
  std::fill(s.levelCursor.begin(), s.levelCursor.end(), nullptr);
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
