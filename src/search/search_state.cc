/*
 * Lays out the level slots of a search and builds the candidate records they point to. A record
 * and its path share one arena block, so giving back the arena's memory frees both together.
 */
#include "search/search_state.h"

#include <cstring>

namespace dirhop {

void clearLevels(SearchState& s) {
  for (LevelSlot& slot : s.levels) {
    slot.levelHead = nullptr;
    slot.levelCursor = nullptr;
    slot.cut = false;
  }
}

void setUpLevels(SearchState& s, std::string_view startPath) {
  // lastLevel() counts from startLevel, so this comes first: a start at level 2 with three
  // abbreviations gives 5, hence seven slots, 0 to 6.
  s.startLevel = s.level;
  // One slot more than the deepest level, so that every level's list has an end mark.
  s.levels.assign(static_cast<std::size_t>(s.lastLevel()) + 2, LevelSlot{});
  placeStartCandidate(s, startPath);
}

void placeStartCandidate(SearchState& s, std::string_view path) {
  Candidate* start = newCandidate(s, 0, path, '\0', "");
  s.slot(s.level).levelHead = start;
  s.slot(s.level).levelCursor = start;
  // Taken after the start record is allocated, so the next level's records begin behind it.
  s.slot(s.level + 1).mark = s.candidates.mark();
}

Candidate* newCandidate(SearchState& s, std::int32_t position, std::string_view parentPath,
                        char separator, std::string_view name) {
  std::size_t length = parentPath.size() + (separator ? 1 : 0) + name.size();
  void* block = s.candidates.allocate(sizeof(Candidate) + length + 1);
  auto* c = new (block) Candidate{nullptr, position, static_cast<std::uint32_t>(length)};
  char* out = c->pathBytes();
  std::memcpy(out, parentPath.data(), parentPath.size());
  out += parentPath.size();
  if (separator) *out++ = separator;
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
  return c;
}

}  // namespace dirhop
