// Every text the program shows the user or writes as its result, byte for byte. A screen line
// ends with a line feed and then a carriage return.
#pragma once

namespace dirhop::msg {

// Usage, shown when the command line holds no abbreviation.
inline constexpr char kUsageBanner[] =
    "dirhop: jump to a directory by abbreviating each level of its path\n\r";
inline constexpr char kUsageExample[] =
    "dirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\r";
inline constexpr char kUsageSeeAlso[] = "see z_englsh.doc or z_german.doc !";

inline constexpr char kSeparator[] = "Use blank instead of backslash or slash!";

// Drives: X stands for the drive letter.
inline constexpr char kDriveNotFound[] = "drive X: not found. Edit z.cmd and y.cmd!\n\r";
inline constexpr char kSearchingFirst[] = "searching X:";
inline constexpr char kSearchingNext[] = ", X:";

// The end of a search that found nothing; preceded by kLineBreak while a drive is in use.
inline constexpr char kLineBreak[] = "\n\r";
inline constexpr char kBudgetExhausted[] = "Stack is limited. Be more concrete!";
inline constexpr char kNotFound[] = "Sorry, similar directory names not found.";

// A directory left out of the search, and why; on a line of its own. PATH is its full path.
inline constexpr char kSkipped[] = "dirhop: skipped PATH: REASON\n\r";
inline constexpr char kNoAnswer[] = "no answer within the time limit";
inline constexpr char kFault[] = "the system reported a fault";

// Failures of the environment.
inline constexpr char kNoCurrentDir[] =
    "Cannot read the current directory (was it removed?). Change to an existing directory first.";
inline constexpr char kOutOfMemory[] = "Out of memory.";
inline constexpr char kOutputFailed[] = "Cannot write the result command to standard output.";

// Shown after everything else when standard output is a terminal: the user ran the program by
// hand, where its command cannot change the shell's directory.
inline constexpr char kLoadHint[] =
    "dirhop: z_subprg only prints the command; load the shell functions z and y to jump (man dirhop).";

// A setting in the environment that is none of the values it takes.
inline constexpr char kBadSetting[] = "dirhop: NAME='VALUE' is not a valid setting; use ACCEPTED.";
// Anything else that ends the run before a result.
inline constexpr char kFailure[] = "dirhop: ";

// The result command: an optional drive line, then "cd " and the path.
inline constexpr char kDriveLine[] = "X:\n";
inline constexpr char kChangeDir[] = "cd ";

}  // namespace dirhop::msg
