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
// The progress line of an interactive run, taken back before anything else is written; N is the
// number of directories entered. Without a drive in use, "X: " is left out.
inline constexpr char kProgress[] = "dirhop: searching X: N directories entered";

// The end of a search that found nothing; preceded by kLineBreak while a drive is in use.
inline constexpr char kLineBreak[] = "\n\r";
inline constexpr char kBudgetExhausted[] = "Stack is limited. Be more concrete!";
inline constexpr char kNotFound[] = "Sorry, similar directory names not found.";
// After kNotFound in an interactive run, on a line of its own: how to ask, in three parts. First
// what a word abbreviates: one level from the root, or, where the words are tried at any depth
// when level by level finds nothing, a directory of the path with levels between.
inline constexpr char kAskLevels[] =
    "dirhop: each word abbreviates one level from the root (z ab gh: /abcdef/ghijklm)";
inline constexpr char kAskAnyDepth[] =
    "dirhop: each word abbreviates a directory of the path, in order, and may skip levels "
    "(z ab gh: /abcdef/ghijklm or /x/abcdef/y/ghijklm)";
inline constexpr char kAskLevelsWindows[] =
    "dirhop: each word abbreviates one level from the root (z ab gh: \\abcdef\\ghijklm)";
inline constexpr char kAskAnyDepthWindows[] =
    "dirhop: each word abbreviates a directory of the path, in order, and may skip levels "
    "(z ab gh: \\abcdef\\ghijklm or \\x\\abcdef\\y\\ghijklm)";
// Then **: the setting when it is off; when on, how to type it so that no shell expands it (a
// drive-letter system's command interpreter passes it as typed).
inline constexpr char kAskGlobstar[] = "; ** spans levels with DIRHOP_GLOBSTAR=1";
inline constexpr char kAskQuoted[] = "; quote ** as '**' to span levels";
inline constexpr char kAskSpans[] = "; ** spans levels";
// Then where the rest is told.
inline constexpr char kAskManual[] = "; man dirhop";
inline constexpr char kAskManualWindows[] = "; README.txt beside z_subprg.exe";

// A person's words (DIRHOP_INTERACTIVE=1) for the texts above that speak of another system: on a
// POSIX system, paths with "/", the shell functions, their settings and the manual; on a
// drive-letter system, its own paths and the README.txt beside z_subprg.exe, where z.cmd and y.cmd
// are the commands and "drive X: not found. Edit z.cmd and y.cmd!" stays as it is.
inline constexpr char kPersonUsageExample[] =
    "dirhop 2.03: changing to /abcdef/ghijklm enter:  z ab gh  or  z a jkl\n\r";
inline constexpr char kPersonUsageSeeAlso[] = "see man dirhop";
inline constexpr char kPersonUsageSeeAlsoWindows[] = "see README.txt beside z_subprg.exe";
inline constexpr char kPersonSeparator[] =
    "dirhop: each word is one name, without a /: z ab gh, not z ab/gh; the path of a directory "
    "goes alone, as in z PATH, or to cd";
inline constexpr char kPersonSeparatorWindows[] =
    "dirhop: each word is one name, without \\ or /: z ab gh, not z ab\\gh; to go to a path, "
    "cd /d PATH";
// Every X stands for the drive letter.
inline constexpr char kPersonDriveNotFound[] =
    "dirhop: drive X: not found: DIRHOP_DRIVE_X names no directory (z searches the drives "
    "in DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES; man dirhop)\n\r";

// A directory left out of the search, and why; on a line of its own. PATH is its full path.
inline constexpr char kSkipped[] = "dirhop: skipped PATH: REASON\n\r";
inline constexpr char kNoAnswer[] = "no answer within the time limit";
// Not asked: the record of stalls holds it (man dirhop, STALLS).
inline constexpr char kStalledBefore[] =
    "no answer since an earlier search (see STALLS in man dirhop)";
inline constexpr char kFault[] = "the system reported a fault";

// Failures of the environment.
inline constexpr char kNoCurrentDir[] =
    "Cannot read the current directory (was it removed?). Change to an existing directory first.";
inline constexpr char kOutOfMemory[] = "Out of memory.";
inline constexpr char kOutputFailed[] = "Cannot write the result command to standard output.";

// The memory of visits (man dirhop, FILES): on a line of its own, at most once a run. PATH is the
// file, REASON one of the reasons below.
inline constexpr char kMemoryNote[] =
    "dirhop: the memory PATH REASON (DIRHOP_MEMORY=0 turns it off; man dirhop, FILES)\n\r";
inline constexpr char kMemoryRefused[] =
    "is not used: it is a link, another user's, not a regular file, unreadable or too large";
inline constexpr char kMemoryMayStall[] =
    "is not used: it lies on a file system that may stop answering";
inline constexpr char kMemoryDamaged[] = "holds damaged records, which are passed over";
inline constexpr char kMemoryUnwritable[] = "cannot be written";
inline constexpr char kMemoryOff[] = "dirhop: the memory is off (DIRHOP_MEMORY=0).";
inline constexpr char kMemoryUsage[] =
    "Usage: z_subprg --memory list [WORDS] | forget PATH | add PATH | import   (man dirhop, FILES)";
inline constexpr char kNotRemembered[] = "dirhop: PATH is not remembered.";
// After `z_subprg --memory import`.
inline constexpr char kImported[] =
    "dirhop: TAKEN directories imported; PASSED lines passed over (not SCORE /PATH).";
inline constexpr char kImportTooLarge[] =
    "dirhop: the input of --memory import is larger than 16 MiB; nothing imported.";

// Shown after everything else when standard output is a terminal: the user ran the program by
// hand, where its command cannot change the shell's directory.
inline constexpr char kLoadHint[] =
    "dirhop: z_subprg only prints the command; load the shell functions z and y to jump "
    "(man dirhop).\n\r";

// `z_subprg --help`, on standard output: what the program does, how it is called, every setting
// it reads, and where the manual is.
inline constexpr char kHelp[] =
    "Usage: z_subprg [DRIVE: ...] ABBREVIATION ...\n"
    "       z_subprg --help | --version\n"
    "       z_subprg --memory list [WORDS] | forget PATH | add PATH | import\n"
    "Searches the live directory tree for the directory whose path the abbreviations name, one\n"
    "per level, and prints the command that changes to it; the shell functions z and y run it.\n"
    "\n"
    "  z_subprg ab gh         /abcdef/ghijklm: each word abbreviates one level from the root\n"
    "  z_subprg a jkl         the same: a word admits every name that contains it\n"
    "  z_subprg h: c: src     drive H:, then drive C: (their roots in DIRHOP_DRIVE_H, _C)\n"
    "  z_subprg .src lib      from the current directory down\n"
    "  z_subprg '*' src       any first level, then a name that contains src\n"
    "  z_subprg pro '**' src  any number of levels between them (DIRHOP_GLOBSTAR=1)\n"
    "\n"
    "Settings, in the environment (unset or empty: the default):\n"
    "  DIRHOP_DRIVE_X      the root directory of drive X, a letter A to Z\n"
    "  DIRHOP_OUTPUT       command (the default) or path: what standard output carries\n"
    "  DIRHOP_MATCHES      first (the default) or all: every match, each ended by a NUL\n"
    "  DIRHOP_MOST_MATCHES  with all: the search ends once it holds this many (0 none)\n"
    "  DIRHOP_END_LINE     1: the last screen line gets its line end\n"
    "  DIRHOP_QUIET        1: nothing on the screen\n"
    "  DIRHOP_SKIP         paths and names never searched, separated by ':'\n"
    "  DIRHOP_TIMEOUT      milliseconds to wait for one directory (2000; 0 no limit)\n"
    "  DIRHOP_RUN_TIMEOUT  milliseconds for the whole run (30000; 0 no limit)\n"
    "  DIRHOP_READ_AHEAD   threads reading ahead, 0 to 64 (8, once a disk is slow)\n"
    "  DIRHOP_GLOBSTAR     1: an argument ** spans zero or more levels\n"
    "  DIRHOP_MEMORY       1: remembered directories first, and the answer remembered\n"
    "  DIRHOP_INTERACTIVE  1: messages for a person (a progress line only when slow, a hint\n"
    "                      after a miss), drives H: and C: the home directory and / unless set\n"
    "  DIRHOP_ANY_DEPTH    1: after a miss, the words in order at any depth (interactive: on)\n"
    "  DIRHOP_HIDDEN       1: hidden directories in that walk, ranked last (interactive: on)\n"
    "  DIRHOP_SKIP_USUAL   0: search /proc, /sys, /dev, .git, .cache ... too (interactive: 1)\n"
    "  DIRHOP_PROGRESS_DELAY_MS  for tests: when the progress line may show (300)\n"
    "  DIRHOP_ARGUMENT_LINE  Windows: how z.cmd and y.cmd hand over the words; not by hand\n"
    "\n"
    "The manual: man dirhop (on Windows, README.txt beside z_subprg.exe).\n";

// `z_subprg --version`; VERSION is the project's version.
inline constexpr char kVersion[] = "dirhop VERSION\n";

// A setting in the environment that is none of the values it takes.
inline constexpr char kBadSetting[] = "dirhop: NAME='VALUE' is not a valid setting; use ACCEPTED.";
// Anything else that ends the run before a result.
inline constexpr char kFailure[] = "dirhop: ";

// The result command: an optional drive line, then "cd " and the path.
inline constexpr char kDriveLine[] = "X:\n";
inline constexpr char kChangeDir[] = "cd ";

}  // namespace dirhop::msg
