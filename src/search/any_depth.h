// Words in order at any depth: what a person's run tries when the words find nothing level by
// level. Each word abbreviates a directory of the path, in order, with any number of levels
// between them, and the last word abbreviates the last directory ("hand" finds
// projects/acme/api/handlers; "ac hand" too).
//
// Order: how well the last word matches the last name (the name itself, then a name that starts
// with it, then one that holds it; A to Z without case), then where it was found, then fewer
// levels, then the order of the walk, which ranks each listing as every level is ranked. Where it
// was found: below the current directory when that lies inside the first drive, then each drive
// in list order. Each directory is listed once, whatever path leads to it, within a step budget
// of its own and the run's time limit.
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

// Runs the walk on every place the query names, with hidden directories listed when `hidden`,
// and hands what it finds to `results` in the order above: the first only, or every one when
// every match is asked for. `currentDir` is the current directory as FileSystem::currentDir read
// it when the run began (empty when unknown). True when something was found; a miss shows
// nothing: the caller tells it.
bool searchAnyDepth(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                    std::string_view currentDir, bool hidden);

}  // namespace dirhop
