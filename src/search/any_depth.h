// Words in order at any depth: what a person's run tries when the words find nothing level by
// level. Each word abbreviates a directory of the path, in order, with any number of levels
// between them, and the last word abbreviates the last directory ("hand" finds
// projects/acme/api/handlers; "ac hand" too).
//
// Order: how well the last word matches the last name (the name itself, then a name that starts
// with it, then one that holds it; A to Z without case), then where it was found, then fewer
// levels, then the order of the walk, which ranks each listing as every level is ranked. Where it
// was found: below the current directory when that lies inside the first drive (or, with no drive
// named, on the current drive), then each drive in list order (or the current drive's root).
// Each directory is listed once in the run, whatever pass, drive or path leads to it, within the
// run's one step budget and its time limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/search_driver.h"
#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// The words of `abbrevs` for a walk at any depth: "**" ahead of each word that has none.
std::vector<std::string> anyDepthWords(const std::vector<std::string>& abbrevs);

// How well the (lower-cased) word `word` matches the (lower-cased) name `name` that it admits: 0
// the name itself (or a word that admits every name), 1 a name that starts with it, 2 one that
// holds it.
int closeness(std::string_view word, std::string_view name);

// How a walk at any depth ended.
enum class AnyDepthEnd {
  kNotWalked,  // more words than a walk takes
  kFound,      // handed to the sink
  kNothing,    // every directory that could hold a match was listed
  kCut,        // the run's budget, its time or the memory for the walk ran out first
};

// Runs the walk on every place the query names and hands what it finds to `results` in the order
// above: the first only, or every one when every match is asked for. With `hidden`, hidden
// directories are walked too, after every visible one, and what lies in them ranks after every
// visible match. `currentDir` is the current directory as FileSystem::currentDir read it when the
// run began (empty when unknown). The walk shares the run's budget and its record of listings; a
// miss shows nothing: the caller tells it.
AnyDepthEnd searchAnyDepth(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                           std::string_view currentDir, bool hidden);

}  // namespace dirhop
