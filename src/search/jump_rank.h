// How remembered directories rank against each other.
#pragma once

#include <cstdint>
#include <vector>

#include "search/memory_records.h"

namespace dirhop {

// How a directory ranks: its visits, weighted by how long ago the last one was (four times within
// the hour, twice within the day, half within the week, a quarter after that).
double frecency(std::uint32_t count, std::int64_t last, std::int64_t now);

// Best first: greater frecency, then the later visit, then the path's bytes.
void rankRemembered(std::vector<Remembered>& entries, std::int64_t now);

}  // namespace dirhop
