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

@test "with a console, messages reach it and neither standard output nor standard error" {
  command -v script >/dev/null || skip "script (util-linux) is not installed"
  script -qec "\"$DIRHOP_WINE\" \"$DIRHOP_WINDOWS/z_subprg.exe\" .zz >\"$T.out\" 2>\"$T.err\"" /dev/null \
    </dev/null >/dev/null && status=0 || status=$?
  [ "$status" -eq 1 ]
  [ ! -s "$T.out" ] && [ ! -s "$T.err" ]
}

@test "the budget ends the search after 13,743 steps" {
  for i in $(seq 1 120); do mkdir -p "a$i"; (cd "a$i" && mkdir $(seq -f 'b%g' 1 120)); done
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
  [ "$(cat "$T.out")" = "cd $(no_drive "$T")\\q日" ]
}

# Runs z.cmd or y.cmd from DIR in the interpreter with delayed expansion on or off, then writes
# the directory reached to $T.pwd (in the ANSI code page) and the exit code to $T.code.
run_script() {
  local script=$1 delayed=$2 dir=$3
  shift 3
  printf '@cd /d "%s"\r\n@call "%s" %s\r\n@>"%s" echo %%errorlevel%%\r\n@cd >"%s"\r\n' \
    "$(win "$dir")" "$(win "$DIRHOP_WINDOWS/$script")" "$*" "$(win "$T.code")" "$(win "$T.pwd")" \
    >"$T.cmd"
  run_cmd "$DIRHOP_WINE" cmd "/v:$delayed" /c "$(win "$T.cmd")"
  reached=$(iconv -f CP1252 -t UTF-8 "$T.pwd" | tr -d '\r\n')
  code=$(tr -d '\r\n' <"$T.code")
}

@test "z.cmd enters every name as data, with and without delayed expansion, and runs nothing" {
  local names=('a & md x' '%PATH%' '!x!' '(x) ^' "'q' ,;=" 'a^b!c' '%PATH%!x!' '& md ran'
    "caf$(printf '\xc3\xa9')")
  local i=0 name delayed want
  for name in "${names[@]}"; do
    i=$((i + 1))
    mkdir -p "case$i/a" "case$i/q$name"
    want="$(win "$T/case$i")\\q$(printf %s "$name" | tr 'A-Z' 'a-z')"
    for delayed in off on; do
      run_script z.cmd "$delayed" "$T/case$i" .q
      if [ "$code" != 0 ] || [ "$reached" != "$want" ]; then
        printf 'name %q, delayed %s: code %s, reached %q\nerr %q\n' "$name" "$delayed" "$code" "$reached" "$err"
        return 1
      fi
    done
  done
  [ -z "$(find "$T" -name x -o -name ran)" ]
}

@test "z.cmd and y.cmd search their own drive lists; failures leave the directory alone" {
  mkdir -p start abcdef/ghijklm
  t_levels
  DIRHOP_Z_DRIVES=z: run_script z.cmd off "$T/start" "${LEVELS[*]}" ab gh
  [ "$code" = 0 ] && [ "$reached" = "$(found "/abcdef/ghijklm")" ] && [ "$err" = "searching Z:" ]
  DIRHOP_Y_DRIVES=z: DIRHOP_Z_DRIVES=q: run_script y.cmd off "$T/start" "${LEVELS[*]}" ab gh
  [ "$code" = 0 ] && [ "$reached" = "$(found "/abcdef/ghijklm")" ]
  # The default list is c: alone: the prefix's own drive.
  run_script y.cmd off "$T/start" win system3
  [ "$code" = 0 ] && [ "$reached" = 'C:\windows\system32' ]
  DIRHOP_Z_DRIVES=q: run_script z.cmd off "$T/start" ab
  [ "$code" = 1 ] && [ "$reached" = "$(win "$T/start")" ]
  [ "$err" = $'drive Q: not found. Edit z.cmd and y.cmd!\n\r' ]
  run_script z.cmd off "$T/start" .zz
  [ "$code" = 1 ] && [ "$reached" = "$(win "$T/start")" ] && [ "$err" = "$NOT_FOUND" ]
}
