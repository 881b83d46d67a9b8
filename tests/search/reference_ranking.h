// The ranking as a literal walk from the head, one candidate at a time: the reference that the
// level builder's faster ranking is checked against.
#pragma once

#include "search/search_state.h"

namespace dirhop::testing {

// Threads `c` into the list at `head`: a smaller position displaces the head; behind the head a
// newcomer passes every member of smaller position, and of equal position with a path no longer
// than its own.
inline void insertCandidate(Candidate*& head, Candidate* c) {
  if (head == nullptr || c->position < head->position) {
    c->next = head;
    head = c;
    return;
  }
  Candidate* at = head;
  while (at->next != nullptr &&
         (at->next->position < c->position ||
          (at->next->position == c->position && at->next->pathLength <= c->pathLength))) {
    at = at->next;
  }
  c->next = at->next;
  at->next = c;
}

}  // namespace dirhop::testing
