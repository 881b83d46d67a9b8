#!/usr/bin/env bats
# The Windows program and its command scripts under wine, on real drives: wine maps Z: to /, so a
# scratch directory /tmp/x is Z:\tmp\x. DIRHOP_WINDOWS names the installed z_subprg.exe, z.cmd and
# y.cmd; DIRHOP_WINE the wine loader (see run). Without a terminal the process has no console, so
# its screen is standard error and its code page the ANSI one (1252 here), which the command
# interpreter also reads standard output in.

USAGE=$'dirhop: jump to a directory by abbreviating each level of its path\n\rdirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\rsee z_englsh.doc or z_german.doc !'
NOT_FOUND="Sorry, similar directory names not found."

load ../e2e/common  # run_cmd, expect

setup() {
  untrace_helpers
  : "${DIRHOP_WINDOWS:?DIRHOP_WINDOWS must name the installed Windows program}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  cd "$T" || return 1
  EXE=$(win "$DIRHOP_WINDOWS/z_subprg.exe")
}

teardown() {
  cd /
  rm -rf "$T" "$T".*
}

# The Windows name of a Unix path: Z:\tmp\x.
win() { printf 'Z:%s' "${1//\//\\}"; }

# The same without its drive, as a cd on the current drive names it: \tmp\x.
no_drive() { win "$1" | cut -c3-; }

# $T's own levels, each an abbreviation that admits only that level's name.
t_levels() { IFS=/ read -ra LEVELS <<<"${T#/}"; }

# The Windows path of a directory under $T as the search writes it: the levels it found in lower
# case, that is every level here (mktemp names hold capitals).
found() { win "$T$1" | tr 'A-Z' 'a-z' | sed 's/^z:/Z:/'; }

run_z() { run_cmd "$DIRHOP_WINE" "$DIRHOP_WINDOWS/z_subprg.exe" "$@"; }

# Runs z_subprg.exe with the command line "z_subprg.exe LINE" exactly as written, from a script.
run_line() {
  printf '@"%s" %s\r\n' "$EXE" "$1" >"$T.cmd"
  run_cmd "$DIRHOP_WINE" cmd /c "$(win "$T.cmd")"
}

@test "the run's limit ends a search here as on any system" {
  mkdir -p a{1..40}/b{1..40}  # 41 listings before "zz" is known not to be there
  DIRHOP_RUN_TIMEOUT=1 run_z .a b zz
  expect 1 "" "Stack is limited. Be more concrete!"
  DIRHOP_RUN_TIMEOUT=0 run_z .a b zz
  expect 1 "" "$NOT_FOUND"
}

@test "every message goes to the screen; standard output stays empty" {
  mkdir -p abc
  run_z
  expect 1 "" "$USAGE"
  run_z ab/cd
  expect 1 "" "Use blank instead of backslash or slash!"
  run_z .ab zz
  expect 1 "" "$NOT_FOUND"
  run_z q: ab
  expect 1 "" $'drive Q: not found. Edit z.cmd and y.cmd!\n\r'
  run_z z: zz-no-such
  expect 1 "" $'searching Z:\n\r'"$NOT_FOUND"
  DIRHOP_OUTPUT=bare run_z .ab
  expect 1 "" "dirhop: DIRHOP_OUTPUT='bare' is not a valid setting; use command or path."
}

@test "a person's words keep this system's backslashes and point to the README beside the program" {
  mkdir -p abc
  DIRHOP_INTERACTIVE=1 run_z
  expect 1 "" "${USAGE%see *}see README.txt beside z_subprg.exe"
  DIRHOP_INTERACTIVE=1 run_z ab/cd
  expect 1 "" 'dirhop: each word is one name, without \ or /: z ab gh, not z ab\gh; to go to a path, cd /d PATH'
  DIRHOP_INTERACTIVE=1 run_z q: ab
  expect 1 "" $'drive Q: not found. Edit z.cmd and y.cmd!\n\r'
  DIRHOP_INTERACTIVE=1 DIRHOP_GLOBSTAR=1 run_z .ab zz
  expect 1 "" "$NOT_FOUND"$'\n\r''dirhop: each word abbreviates a directory of the path, in order, and may skip levels (z ab gh: \abcdef\ghijklm or \x\abcdef\y\ghijklm); ** spans levels; README.txt beside z_subprg.exe'
}

@test "with a console, messages reach it and neither standard output nor standard error" {
  command -v script >/dev/null || skip "script (util-linux) is not installed"
  script -qec "\"$DIRHOP_WINE\" \"$DIRHOP_WINDOWS/z_subprg.exe\" .zz >\"$T.out\" 2>\"$T.err\"" /dev/null \
    </dev/null >/dev/null && status=0 || status=$?
  if [ "$status" -ne 1 ] || [ -s "$T.out" ] || [ -s "$T.err" ]; then
    printf 'status %s, wanted 1\nout %q\nerr %q\n' "$status" "$(cat "$T.out")" "$(cat "$T.err")"
    return 1
  fi
}

@test "the budget ends the search after 13,743 steps" {
  mkdir -p a{1..120}/b{1..120}
  run_z .a b zz
  expect 1 "" "Stack is limited. Be more concrete!"
}

@test "result: a drive line in text mode, then cd and the path, quoted for the interpreter" {
  mkdir -p abcdef/ghijklm "Pro Gram/a&b(1)" "pct/%PATH%"
  t_levels
  local here
  here=$(found "")
  run_z z: "${LEVELS[@]}" ab gh
  expect 0 $'Z:\r\ncd '"${here#Z:}\\abcdef\\ghijklm" "searching Z:"
  run_z z: "${LEVELS[@]}" pro a
  expect 0 $'Z:\r\ncd "'"${here#Z:}\\pro gram\\a&b(1)"'"' "searching Z:"
  run_z z: "${LEVELS[@]}" pct pa
  expect 0 $'Z:\r\ncd "'"${here#Z:}\\pct\\%path%"'"' "searching Z:"
}

@test "relative search: no drive line, the start directory keeps its case" {
  mkdir -p Start/Abcdef/ghijklm
  cd Start
  run_z .ab gh
  expect 0 "cd $(no_drive "$T")\\Start\\abcdef\\ghijklm" ""
  run_z z: .ab gh
  expect 0 "cd $(no_drive "$T")\\Start\\abcdef\\ghijklm" ""
}

@test "path form: the full path with its drive and a closing backslash" {
  mkdir -p abcdef/ghijklm
  DIRHOP_OUTPUT=path run_z .ab gh
  expect 0 "$(win "$T")\\abcdef\\ghijklm\\" ""
  t_levels
  DIRHOP_OUTPUT=path run_z z: "${LEVELS[@]}"
  expect 0 "$(found "")\\" "searching Z:"
}

@test "hidden and system entries are skipped; a link to a directory counts, a dangling one not" {
  mkdir -p hid/x sys/x .dot/x real/x
  ln -s real lnk
  ln -s nowhere dangling
  "$DIRHOP_WINE" cmd /c "attrib +h $(win "$T/hid") & attrib +s $(win "$T/sys")" </dev/null
  for abbrev in hi sy do da; do
    run_z ".$abbrev"
    expect 1 "" "$NOT_FOUND"
  done
  run_z .ln x
  expect 0 "cd $(no_drive "$T")\\lnk\\x" ""
}

@test "the command line is split by the program: quotes, empty arguments, \\\", tabs, no wildcards" {
  mkdir -p "xa by/sub" "zone/abc" "star/inner"
  touch star/file
  local here
  here=$(no_drive "$T")
  run_line '."a b" su'
  expect 0 "cd \"$here\\xa by\\sub\"" ""
  run_line '.zo ""'
  expect 0 "cd $here\\zone\\abc" ""
  # A backslash before a double quote is the quote itself, so no separator reaches the search.
  run_line '.a\"b'
  expect 1 "" "$NOT_FOUND"
  run_line $'.zo\tab'
  expect 0 "cd $here\\zone\\abc" ""
  # "*" arrives as typed and admits every name; expanded, it would name the file.
  run_line '.star *'
  expect 0 "cd $here\\star\\inner" ""
}

@test "code page: a name it cannot represent is no candidate; 65001 represents every name" {
  # "q日" would rank first (the earlier match), but 1252 has no 日.
  mkdir -p "q日" zq "caf$(printf '\xc3\xa9')"
  run_z .q
  expect 0 "cd $(no_drive "$T")\\zq" ""
  run_z .ca
  expect 0 "cd $(no_drive "$T")\\caf$(printf '\xe9')" ""
  command -v script >/dev/null || skip "script (util-linux) is not installed"
  printf '@chcp 65001\r\n@cd /d "%s"\r\n@"%s" .q >"%s"\r\n' "$(win "$T")" "$EXE" "$(win "$T.out")" >"$T.cmd"
  script -qec "\"$DIRHOP_WINE\" cmd /c \"$(win "$T.cmd")\"" /dev/null </dev/null >/dev/null
  local got
  got=$(cat "$T.out" 2>/dev/null || echo '(no output file: the program did not run)')
  [ "$got" = "cd $(no_drive "$T")\\q日" ] || { printf 'got %q\n' "$got"; return 1; }
}

# Runs calls of z.cmd or y.cmd in one interpreter, with delayed expansion DELAYED (on or off): each
# CALL is "SCRIPT|DIR|ARGUMENTS", run from DIR, after the lines SCRIPT_START when it is set. Sets code[i] and reached[i] (the exit code and the
# directory reached, read in the ANSI code page) for the i-th call, from 1, and err, the screen of
# the whole run.
run_scripts() {
  local delayed=$1 call script dir args i=0
  shift
  code=() reached=()
  printf '%s' "${SCRIPT_START-}" >"$T.cmd"
  for call in "$@"; do
    i=$((i + 1))
    IFS='|' read -r script dir args <<<"$call"
    rm -f "$T.code.$i" "$T.pwd.$i"
    printf '@cd /d "%s"\r\n@call "%s" %s\r\n@>"%s" echo %%errorlevel%%\r\n@cd >"%s"\r\n' \
      "$(win "$dir")" "$(win "$DIRHOP_WINDOWS/$script")" "$args" "$(win "$T.code.$i")" \
      "$(win "$T.pwd.$i")" >>"$T.cmd"
  done
  run_cmd "$DIRHOP_WINE" cmd "/v:$delayed" /c "$(win "$T.cmd")"
  for ((i = 1; i <= $#; i++)); do
    code[i]=$(tr -d '\r\n' 2>/dev/null <"$T.code.$i" || echo '(none: the call did not end)')
    reached[i]=$(iconv -f CP1252 -t UTF-8 "$T.pwd.$i" 2>/dev/null | tr -d '\r\n')
  done
}

# Fails with what was seen unless call I of run_scripts ended with CODE in the directory REACHED.
expect_call() {
  local i=$1 want_code=$2 want_reached=$3
  if [ "${code[i]}" != "$want_code" ] || [ "${reached[i]}" != "$want_reached" ]; then
    printf 'call %s: code %s, wanted %s\nreached %q\nwanted  %q\nerr %q\n' "$i" "${code[i]}" \
      "$want_code" "${reached[i]}" "$want_reached" "$err"
    return 1
  fi
}

@test "z.cmd enters every name as data, with and without delayed expansion, and runs nothing" {
  local names=('a & md x' '%PATH%' '!x!' '(x) ^' "'q' ,;=" 'a^b!c' '%PATH%!x!' '& md ran'
    "caf$(printf '\xc3\xa9')")
  local i calls=() delayed
  for i in "${!names[@]}"; do
    mkdir -p "case$i/a" "case$i/q${names[i]}"
    calls+=("z.cmd|$T/case$i|.q")
  done
  for delayed in off on; do
    run_scripts "$delayed" "${calls[@]}"
    for i in "${!names[@]}"; do
      expect_call $((i + 1)) 0 "$(win "$T/case$i")\\q$(printf %s "${names[i]}" | tr 'A-Z' 'a-z')" ||
        { printf 'name %q, delayed expansion %s\n' "${names[i]}" "$delayed"; return 1; }
    done
  done
  [ -z "$(find "$T" -name x -o -name ran)" ]
}

@test "z.cmd and y.cmd search their own drive lists; failures leave the directory alone" {
  mkdir -p start abcdef/ghijklm
  t_levels
  DIRHOP_Z_DRIVES=z: run_scripts off "z.cmd|$T/start|${LEVELS[*]} ab gh"
  expect_call 1 0 "$(found "/abcdef/ghijklm")"
  [ "$err" = "searching Z:" ] || { printf 'err %q\n' "$err"; return 1; }
  DIRHOP_Y_DRIVES=z: DIRHOP_Z_DRIVES=q: run_scripts off "y.cmd|$T/start|${LEVELS[*]} ab gh"
  expect_call 1 0 "$(found "/abcdef/ghijklm")"
  # The default list is c: alone: the prefix's own drive.
  run_scripts off "y.cmd|$T/start|win system3"
  expect_call 1 0 'C:\windows\system32'
  DIRHOP_Z_DRIVES=q: run_scripts off "z.cmd|$T/start|ab"
  expect_call 1 1 "$(win "$T/start")"
  [ "$err" = $'drive Q: not found. Edit z.cmd and y.cmd!\n\r' ] || { printf 'err %q\n' "$err"; return 1; }
  run_scripts off "z.cmd|$T/start|.zz"
  expect_call 1 1 "$(win "$T/start")"
  [ "$err" = "$NOT_FOUND" ] || { printf 'err %q\n' "$err"; return 1; }
}

# Types LINES at one interpreter's prompt (its standard input), in the directory $T/bin where z.cmd
# and y.cmd stand beside z_subprg_test.exe under the program's name: what reaches the program from
# line i is then in $T/args.i, one argument a line. After each line the interpreter prints
# "--line i--", and "--ran--" if a directory "ran" was made; screen[i] is what it printed for line i.
type_at_prompt() {
  local i=0 line
  {
    printf 'cd /d "%s"\r\n' "$(win "$T/bin")"
    for line in "$@"; do
      i=$((i + 1))
      rm -f "$T/args.$i"
      printf 'set "DIRHOP_TEST_ARGUMENTS=%s"\r\n%s\r\nif exist ran echo --ran--\r\necho --line %s--\r\n' \
        "$(win "$T/args.$i")" "$line" "$i"
    done
  } >"$T.typed"
  # Seen once in a run beside a parallel build: wine's interpreter could not start the program
  # that is there, and said it does not know the command. The whole block is typed again, once; a
  # z.cmd that names a wrong program fails both times.
  local try
  for try in 1 2; do
    "$DIRHOP_WINE" cmd <"$T.typed" >"$T.out" 2>&1 || true
    grep -qF "Can't recognize '\"$(win "$T/bin/z_subprg.exe")\"" "$T.out" || break
    [ "$try" = 2 ] || rm -f "$T"/args.*
  done
  screen=()
  for ((i = 1; i <= $#; i++)); do
    screen[i]=$(awk -v start="--line $((i - 1))--" -v end="--line $i--" '
      index($0, end) { exit } seen { print } index($0, start) || start == "--line 0--" { seen = 1 }' \
      "$T.out")
  done
}

with_args_program() {
  mkdir -p bin
  cp "$DIRHOP_WINDOWS/z.cmd" "$DIRHOP_WINDOWS/y.cmd" bin/
  cp "$DIRHOP_WINDOWS_BUILD/z_subprg_test.exe" bin/z_subprg.exe
}

# Whether this interpreter shows a REM line in a redirection, as z.cmd needs to hold the arguments
# as data. Windows' own does; wine's shows its lines when it reads them, on the console.
interpreter_echoes_rem() {
  printf '@echo off\r\nset "prompt=-"\r\n(\r\n for %%%%a in (1) do (\r\n  echo on\r\n  rem #x#\r\n  @echo off\r\n )\r\n) >"%s"\r\n' \
    "$(win "$T/probe")" >"$T/probe.cmd"
  "$DIRHOP_WINE" cmd /c "$(win "$T/probe.cmd")" </dev/null >/dev/null 2>&1
  grep -q '#x#' "$T/probe" 2>/dev/null
}

# Abbreviations as typed at the prompt, a tab, and the arguments each line must give the program
# (after the drive of the list), one a line. Between double quotes nothing needs a caret; outside
# them the prompt needs one before & | < > ^. %NAME% of a variable that is set is the prompt's own
# expansion, so the rows use one that is not. HELD_ROWS reach the program only through an
# interpreter that holds the arguments as data: those with carets, and any % (wine's reads the
# text of %* again for variables).
QUOTED_ROWS=(
  $'"a(b" "a)b" "a^b" "a&b" "a|b" "a<b" "a>b" "a!b" "a,b" "a;b" "a=b" "a b"\ta(b\na)b\na^b\na&b\na|b\na<b\na>b\na!b\na,b\na;b\na=b\na b'
  $'"( ) ^ & | < > ! , ; ="\t( ) ^ & | < > ! , ; ='
  $'"!x!" "a & md ran" "b | md ran" "c > ran"\t!x!\na & md ran\nb | md ran\nc > ran'
)
PLAIN_ROWS=(
  $'a(b a)b .(x86) a!b! a,b a;b a=b\ta(b\na)b\n.(x86)\na!b!\na,b\na;b\na=b'
  $'  a   b  \ta\nb'
  $'(x) a,;=b! "a b" (c) d,e\t(x)\na,;=b!\na b\n(c)\nd,e'
)
HELD_ROWS=(
  $'a%b %dirhop_unset% "a%b" "%dirhop_unset%!x!" "( ) ^ & | < > % ! , ; ="\ta%b\n%dirhop_unset%\na%b\n%dirhop_unset%!x!\n( ) ^ & | < > % ! , ; ='
  $'a^^b a^&b a^|b a^<b a^>b\ta^b\na&b\na|b\na<b\na>b'
  $'^(^) a^&^|^<^>^^ ,;=\t()\na&|<>^\n,;='
  $'"a&b" c^&d a ^& md ran\ta&b\nc&d\na\n&\nmd\nran'
)

# Checks each row through z.cmd and y.cmd, every line typed at one prompt: the arguments that reach
# the program, and nothing run.
check_typed_rows() {
  local row typed=() want=() drive=() script got i
  for row in "$@"; do
    for script in z y; do
      typed+=("$script ${row%%$'\t'*}")
      want+=("${row#*$'\t'}")
      drive+=("$([ "$script" = z ] && echo c: || echo d:)")
    done
  done
  DIRHOP_Z_DRIVES=c: DIRHOP_Y_DRIVES=d: type_at_prompt "${typed[@]}"
  for i in "${!typed[@]}"; do
    got=$(cat "$T/args.$((i + 1))" 2>/dev/null || echo '(no arguments file: the program did not run)')
    if [ "$got" != "${drive[i]}"$'\n'"${want[i]}" ] || [[ ${screen[i + 1]} == *--ran--* ]]; then
      printf 'typed  %s\nwanted %q\ngot    %q\nscreen %q\n' "${typed[i]}" "${drive[i]}"$'\n'"${want[i]}" \
        "$got" "${screen[i + 1]}"
      return 1
    fi
  done
  [ -z "$(find "$T" -name ran)" ] || { printf 'a directory "ran" was made; screen %q\n' "$(cat "$T.out")"; return 1; }
}

@test "z.cmd and y.cmd: abbreviations typed in double quotes or without carets reach the program as typed, and nothing runs" {
  with_args_program
  check_typed_rows "${QUOTED_ROWS[@]}" "${PLAIN_ROWS[@]}"
}

@test "z.cmd and y.cmd: carets and % reach the program as typed, where the interpreter holds them as data" {
  interpreter_echoes_rem || skip "this interpreter (wine's) does not show REM lines in a redirection: the manual says to type & | < > ^ in double quotes and not to count on %"
  with_args_program
  check_typed_rows "${HELD_ROWS[@]}"
}

@test "the line z.cmd hands over holds the arguments as data, whatever the prompt passed" {
  with_args_program
  # As Windows' interpreter shows "rem * #%*#" for the caret rows typed at the prompt.
  local shown=($'a^b a&b a|b a<b a>b\ta^b\na&b\na|b\na<b\na>b' $'() a&|<>^ ,;=\t()\na&|<>^\n,;='
    $'"a&b" c&d a & md ran\ta&b\nc&d\na\n&\nmd\nran' $'\t')
  local row want got
  for row in "${shown[@]}"; do
    want=${row#*$'\t'}
    rm -f args
    DIRHOP_TEST_ARGUMENTS=$(win "$T/args") DIRHOP_ARGUMENT_LINE="-rem * #${row%%$'\t'*}# " \
      run_cmd "$DIRHOP_WINE" bin/z_subprg.exe c:
    got=$(cat args 2>/dev/null || echo '(no arguments file: the program did not run)')
    [ "$got" = "c:${want:+$'\n'}$want" ] ||
      { printf 'shown %q: got %q\nerr %q\n' "${row%%$'\t'*}" "$got" "$err"; return 1; }
  done
  [ -z "$(find "$T" -name ran)" ]
  DIRHOP_ARGUMENT_LINE="-rem * " run_z c:
  expect 1 "" "dirhop: DIRHOP_ARGUMENT_LINE='-rem * ' is not a valid setting; use the line z.cmd writes, with the arguments between two #."
}

@test "names the path rules would change or read as a device are no candidates: ab. ab con nul.x Com1 beside ab" {
  mkdir 'ab.' 'ab ' con nul.x Com1 ab
  # Every match of an abbreviation that admits every name: ab alone (the NUL after it dropped).
  DIRHOP_MATCHES=all run_z .
  expect 0 "$(win "$T")\\ab" ""
  for abbrev in b. 'b ' con nu com; do
    run_z ".$abbrev"
    expect 1 "" "$NOT_FOUND"
  done
  DIRHOP_OUTPUT=path run_z .b
  expect 0 "$(win "$T")\\ab\\" ""
}

@test "DIRHOP_RUN_TIMEOUT ends the run: the same miss that the full search reports as not found" {
  mkdir -p a{1..30}/b{1..30}
  run_z .a b zz
  expect 1 "" "$NOT_FOUND"
  DIRHOP_RUN_TIMEOUT=1 run_z .a b zz
  expect 1 "" "Stack is limited. Be more concrete!"
}

# z_subprg_test.exe: the program with a directory named DIRHOP_TEST_STALL counted as on a network
# drive that never answers (its listing, its change of directory and a look at it as a link wait for
# ever).
run_stalling() {
  run_cmd timeout 60 env DIRHOP_TEST_STALL=slow "$DIRHOP_WINE" "$DIRHOP_WINDOWS_BUILD/z_subprg_test.exe" "$@"
}

@test "DIRHOP_TIMEOUT: a directory on a network drive that does not answer is skipped with a note, and the exit is not held" {
  mkdir -p slow/b a/b
  local start elapsed
  start=$(date +%s%N)
  DIRHOP_TIMEOUT=300 DIRHOP_MATCHES=all run_stalling '.*' b
  elapsed=$((($(date +%s%N) - start) / 1000000))
  [ "$status" -eq 0 ] && [ "$out" = "$(win "$T")\\a\\b" ]
  [ "$err" = "dirhop: skipped $(win "$T")\\slow: no answer within the time limit"$'\n\r' ]
  [ "$elapsed" -lt 30000 ] || { echo "took $elapsed ms"; return 1; }
  # Entered by name: the note, and no such directory found.
  DIRHOP_TIMEOUT=300 run_stalling .slow b
  expect 1 "" "dirhop: skipped $(win "$T")\\slow: no answer within the time limit"$'\n\r'"$NOT_FOUND"
}

@test "DIRHOP_TIMEOUT: after two directories of a drive did not answer, the drive's others are skipped at once" {
  mkdir -p s1/slow/b s2/slow/b s3/slow/b a/x/b
  DIRHOP_TIMEOUT=300 DIRHOP_MATCHES=all run_stalling '.*' '*' b
  [ "$status" -eq 0 ] && [ "$out" = "$(win "$T")\\a\\x\\b" ]
  # Each stall leaves a thread waiting for good: the third is not asked, nor noted.
  [ "$(printf '%s' "$err" | grep -c 'no answer within the time limit')" -eq 2 ] || { echo "$err"; return 1; }
}

@test "DIRHOP_TIMEOUT: a link on a network drive that does not answer is noted and not kept" {
  mkdir -p a/b
  ln -s a slow
  DIRHOP_TIMEOUT=300 DIRHOP_MATCHES=all run_stalling '.*' b
  [ "$status" -eq 0 ] && [ "$out" = "$(win "$T")\\a\\b" ]
  [ "$err" = "dirhop: skipped $(win "$T")\\slow: no answer within the time limit"$'\n\r' ]
}

@test "DIRHOP_READ_AHEAD is refused on Windows unless it asks for no workers" {
  mkdir -p abc
  for workers in 1 8 auto; do
    DIRHOP_READ_AHEAD=$workers run_z .ab
    expect 1 "" "dirhop: DIRHOP_READ_AHEAD='$workers' is not a valid setting; use 0 or nothing: directories are not read ahead on this system."
  done
  for workers in 0 ''; do
    DIRHOP_READ_AHEAD=$workers run_z .ab
    expect 0 "cd $(no_drive "$T")\\abc" ""
  done
}

# The memory rows keep the memory in $T\app\dirhop: wine hands every process the prefix's own
# LOCALAPPDATA, whatever the environment says, so the script sets it first (to VALUE, when given).
with_memory() {
  mkdir -p app
  printf -v SCRIPT_START '@set "LOCALAPPDATA=%s"\r\n' "${1-$(win "$T/app")}"
}

# Runs z_subprg.exe with the command line "z_subprg.exe LINE" after the lines SCRIPT_START.
run_memory() {
  printf '%s@"%s" %s\r\n' "$SCRIPT_START" "$EXE" "$1" >"$T.cmd"
  run_cmd "$DIRHOP_WINE" cmd /c "$(win "$T.cmd")"
}

MEMORY_NOTE='dirhop: the memory PATH REASON (DIRHOP_MEMORY=0 turns it off; man dirhop, FILES)'

@test "memory: z.cmd remembers where it went, in %LOCALAPPDATA%\\dirhop; then shorter words go there, and --memory list shows it" {
  # Without the memory, ab gh leads to abc\ghx, the earlier match.
  mkdir -p start proj/abc/ghx proj/abcdef/ghijklm
  t_levels
  with_memory
  local target
  target=$(found /proj/abcdef/ghijklm)
  DIRHOP_Z_DRIVES=z: run_scripts off "z.cmd|$T/start|${LEVELS[*]} proj abcdef ghijklm" \
    "z.cmd|$T/start|${LEVELS[*]} proj ab gh"
  expect_call 1 0 "$target"
  expect_call 2 0 "$target"
  # The file and its records: one jump each, with its words, in this program's own form.
  local jumps=0 record
  while IFS= read -r -d '' record; do
    [[ $record == @[0-9]*" "*"/$target" ]] && jumps=$((jumps + 1))
  done <app/dirhop/memory
  [ "$jumps" = 2 ] || { printf 'memory %q\n' "$(tr '\0' '|' <app/dirhop/memory)"; return 1; }
  # One word from elsewhere, where words reach a directory at any depth.
  DIRHOP_ANY_DEPTH=1 DIRHOP_Z_DRIVES=z: run_scripts off "z.cmd|$T/start|ghij"
  expect_call 1 0 "$target"
  run_memory '--memory list'
  expect 0 "12.00 $target"$'\r\n' ""
  # Off: the live search answers, and nothing is written.
  cp app/dirhop/memory "$T.before"
  DIRHOP_MEMORY=0 DIRHOP_Z_DRIVES=z: run_scripts off "z.cmd|$T/start|${LEVELS[*]} proj ab gh"
  expect_call 1 0 "$(found /proj/abc/ghx)"
  cmp -s app/dirhop/memory "$T.before" || { echo "written with DIRHOP_MEMORY=0"; return 1; }
}

@test "memory: one that cannot be used never changes a jump; a damaged one is mended with what an interrupted rewrite left" {
  mkdir -p proj/abc/ghx elsewhere
  local live folder note
  live=$(win "$T/proj/abc/ghx")
  folder=$(win "$T/app/dirhop")
  with_memory
  # Damaged records where the last word is looked for, and what a rewrite interrupted before its
  # move left.
  mkdir -p app/dirhop
  printf '\0ghost\0+x 1 Z:\\gh\0' >app/dirhop/memory
  : >app/dirhop/memory.new999
  note=${MEMORY_NOTE/PATH/$folder\\memory}
  run_scripts off "z.cmd|$T/proj|.ab gh"
  expect_call 1 0 "$live"
  [ "$err" = "${note/REASON/holds damaged records, which are passed over}"$'\n\r' ] || { printf 'err %q\n' "$err"; return 1; }
  [ "$(head -c 3 app/dirhop/memory)" = "#1 " ] && [ ! -e app/dirhop/memory.new999 ] ||
    { printf 'memory %q\n' "$(tr '\0' '|' <app/dirhop/memory)"; ls app/dirhop; return 1; }
  [[ $(tr '\0' '|' <app/dirhop/memory) == *"|@"*"/$live|" ]] || { printf 'memory %q\n' "$(tr '\0' '|' <app/dirhop/memory)"; return 1; }
  # Too large, and a folder that is a link: the live search answers, and nothing is written.
  rm -rf app/dirhop
  mkdir app/dirhop
  truncate -s $((16 * 1024 * 1024 + 1)) app/dirhop/memory
  run_scripts off "z.cmd|$T/proj|.ab gh"
  expect_call 1 0 "$live"
  [ "$err" = "${note/REASON/is not used: it is a link, another user\'s, not a regular file, unreadable or too large}"$'\n\r' ] ||
    { printf 'err %q\n' "$err"; return 1; }
  [ "$(stat -c %s app/dirhop/memory)" -eq $((16 * 1024 * 1024 + 1)) ]
  rm -rf app/dirhop
  ln -s ../elsewhere app/dirhop
  run_scripts off "z.cmd|$T/proj|.ab gh"
  expect_call 1 0 "$live"
  [ "$err" = "${note/REASON/is not used: it is a link, another user\'s, not a regular file, unreadable or too large}"$'\n\r' ] ||
    { printf 'err %q\n' "$err"; return 1; }
  [ -z "$(ls -A elsewhere)" ]
  # No full path in LOCALAPPDATA: nothing remembered, nothing said, no folder made here.
  rm app/dirhop
  with_memory app
  run_scripts off "z.cmd|$T/proj|.ab gh"
  expect_call 1 0 "$live"
  [ -z "$err" ] && [ -z "$(find "$T" -name dirhop)" ] || { printf 'err %q\n' "$err"; find "$T" -name dirhop; return 1; }
}

@test "memory: --memory reads standard input and keeps DIRHOP_MEMORY=0; forget and import take this system's full paths" {
  mkdir -p proj/abc/ghx
  with_memory
  local target
  target=$(win "$T/proj/abc/ghx")
  printf 'no score here\r\n\r\n' >in
  run_memory "--memory import <\"$(win "$T/in")\""
  expect 0 "" "dirhop: 0 directories imported; 1 lines passed over (not SCORE /PATH)."
  SCRIPT_START="$SCRIPT_START"$'@set DIRHOP_MEMORY=0\r\n' run_memory '--memory list'
  expect 1 "" "dirhop: the memory is off (DIRHOP_MEMORY=0)."
  run_scripts off "z.cmd|$T/proj|.ab gh"
  expect_call 1 0 "$target"
  run_memory "--memory forget $target"
  expect 0 "" ""
  run_memory '--memory list'
  expect 0 "" ""
  run_memory "--memory forget $target"
  expect 1 "" "dirhop: $target is not remembered."
  printf '2 %s\r\n' "$target" >in
  run_memory "--memory import <\"$(win "$T/in")\""
  expect 0 "" "dirhop: 1 directories imported; 0 lines passed over (not SCORE /PATH)."
  run_memory '--memory list'
  expect 0 "8.00 $target"$'\r\n' ""
}

@test "memory: a visit appended past the wait for the lock, while a rewrite holds it, is kept" {
  mkdir -p proj/abc app/dirhop
  with_memory
  printf '\0+1 100 %s\0' "$(win "$T/proj/old")" >app/dirhop/memory
  # A rewrite (an import of nothing) that holds the lock for seconds once its new text is written.
  printf '%s@set DIRHOP_TEST_REWRITE_PAUSE=4000\r\n@"%s" --memory import <nul\r\n' "$SCRIPT_START" \
    "$(win "$DIRHOP_WINDOWS_BUILD/z_subprg_test.exe")" >"$T.rewrite.cmd"
  "$DIRHOP_WINE" cmd /c "$(win "$T.rewrite.cmd")" </dev/null >"$T.rewrite.out" 2>&1 &
  local rewrite=$! i
  for ((i = 0; i < 300; i++)); do
    compgen -G "app/dirhop/memory.new*" >/dev/null && break
    sleep 0.1
  done
  # A jump meanwhile: it waits for the lock in vain and appends to the file the rewrite read.
  run_scripts off "z.cmd|$T/proj|.ab"
  expect_call 1 0 "$(win "$T/proj/abc")"
  wait "$rewrite"
  run_memory '--memory list'
  expect 0 "4.00 $(win "$T/proj/abc")"$'\r\n'"0.25 $(win "$T/proj/old")"$'\r\n' ""
}
