#include "search/jump_rank.h"

#include <algorithm>

namespace dirhop {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kWeek = 7 * kDay;

}  // namespace

double frecency(std::uint32_t count, std::int64_t last, std::int64_t now) {
  std::int64_t age = now - last;
  double weight = age < kHour ? 4.0 : age < kDay ? 2.0 : age < kWeek ? 0.5 : 0.25;
  return count * weight;
}

void rankRemembered(std::vector<Remembered>& entries, std::int64_t now) {
  std::sort(entries.begin(), entries.end(), [now](const Remembered& a, const Remembered& b) {
    double fa = frecency(a.count, a.last, now), fb = frecency(b.count, b.last, now);
    if (fa != fb) return fa > fb;
    if (a.last != b.last) return a.last > b.last;
    return a.path < b.path;
  });
}

}  // namespace dirhop
