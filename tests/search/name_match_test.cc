#include "search/name_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirhop {
namespace {

// Each row is one rule of matching: the abbreviation (as the command line leaves it, lower-cased),
// a listed name, and the position the rule gives (-1: not admitted).
struct MatchRow {
  const char* rule;
  std::string_view abbrev;
  std::string_view name;
  std::int32_t position;
};

TEST(NameMatchTest, PositionIsOnePlusTheFirstOccurrenceWithOnlyAToZFolded) {
  const MatchRow rows[] = {
      // The position counts from 1, at the first occurrence only.
      {"should_count_from_one_at_the_start", "doc", "docs", 1},
      {"should_take_the_first_of_two_occurrences", "ab", "xabab", 2},
      {"should_match_at_the_very_end", "cs", "docs", 3},
      {"should_match_a_whole_name", "docs", "docs", 1},
      {"should_not_admit_a_name_shorter_than_the_abbreviation", "docs", "doc", -1},
      {"should_not_admit_letters_out_of_order", "dco", "docs", -1},
      // A to Z are compared without case; nothing else is folded.
      {"should_fold_capitals_of_the_name", "doc", "DoCs", 1},
      {"should_fold_every_letter_from_a_to_z", "az", "xAZ", 2},
      {"should_not_fold_bytes_above_127", "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", -1},
      {"should_match_bytes_above_127_as_they_are", "\xc3\xa9", "caf\xc3\xa9", 4},
      {"should_not_fold_the_neighbours_of_a_and_z", "@[", "`{", -1},
      // The abbreviation is lower-cased by the caller: a capital in it never matches.
      {"should_not_fold_the_abbreviation", "Doc", "doc", -1},
      // A leading "*" admits every name; where it occurs literally it is a plain match.
      {"should_admit_any_name_behind_a_leading_star", "*x", "docs", 0},
      {"should_match_a_leading_star_where_it_occurs", "*x", "a*x", 2},
      {"should_not_treat_an_inner_star_as_any_name", "d*", "docs", -1},
      // An empty abbreviation admits every name at the start.
      {"should_admit_any_name_with_an_empty_abbreviation", "", "docs", 1},
      {"should_admit_an_empty_name_with_an_empty_abbreviation", "", "", 1},
  };
  for (const MatchRow& row : rows) {
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(matchPosition(row.abbrev, row.name), row.position);
  }
}

TEST(NameMatchTest, SubdirectoryIsAdmittedWhenItMatchesAndIsNoSkippedName) {
  const std::vector<std::string> skipped{"node_modules", ".git"};
  struct Row {
    const char* rule;
    std::string_view abbrev;
    std::string_view listed;
    bool admitted;
  } rows[] = {
      {"should_admit_a_match", "mod", "modules", true},
      {"should_refuse_a_name_that_does_not_match", "mod", "docs", false},
      {"should_refuse_a_skipped_name_that_matches", "mod", "node_modules", false},
      {"should_refuse_a_skipped_name_in_capitals", "mod", "Node_Modules", false},
      {"should_admit_a_name_that_only_contains_a_skipped_one", "mod", "node_modules2", true},
      {"should_refuse_a_skipped_name_behind_a_star", "*", ".git", false},
      {"should_admit_any_other_name_behind_a_star", "*", "src", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(admitsSubdirectory(row.abbrev, skipped, row.listed), row.admitted);
  }
}

TEST(NameMatchTest, LowerCaseFoldsOnlyAToZ) {
  std::string text = "AZaz09@[`{\xc3\x89\x7f";
  lowerCase(text);
  EXPECT_EQ(text, "azaz09@[`{\xc3\x89\x7f");
}

}  // namespace
}  // namespace dirhop
