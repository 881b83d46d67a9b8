#!/usr/bin/env bats
# The real z_subprg on real trees. Z_SUBPRG names the binary under test.

setup() {
  untrace_helpers
  : "${Z_SUBPRG:?Z_SUBPRG must name the z_subprg binary}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  cd "$T" || return 1
}

teardown() { common_teardown; }

# run_z: z_subprg with stdout and the screen (stderr, no terminal here) kept apart.
load common

@test "usage text, exit 1, nothing on standard output" {
  run_z
  [ "$status" -eq 1 ]
  [ "$out" = "" ]
  [ "$err" = $'dirhop: jump to a directory by abbreviating each level of its path\n\rdirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\rsee z_englsh.doc or z_german.doc !' ]
}

@test "separator message" {
  run_z ab/cd
  [ "$status" -eq 1 ]
  [ "$err" = "Use blank instead of backslash or slash!" ]
  [ "$out" = "" ]
}

@test "relative search finds a nested directory; no line end" {
  mkdir -p abcdef/ghijklm other
  run_z .ab gh
  [ "$status" -eq 0 ]
  [ "$err" = "" ]
  [ "$out" = "cd $T/abcdef/ghijklm" ]
}

@test "names keep their case on a case-sensitive file system" {
  mkdir -p Projects/Src
  run_z .pro SRC
  [ "$status" -eq 0 ]
  [ "$out" = "cd $T/Projects/Src" ]
}

@test "backtracks past a directory without a match" {
  mkdir -p alpha/docs atlas/tools
  run_z .a t
  [ "$out" = "cd $T/atlas/tools" ]
}

@test "failure message, exit 1" {
  mkdir -p alpha
  run_z .a zz
  [ "$status" -eq 1 ]
  [ "$err" = "Sorry, similar directory names not found." ]
  [ "$out" = "" ]
}

# big_tree: changes to a tree of 120 directories of 120 (14,400, past the budget), made once for
# the suites that search it (tests/e2e/trees.sh); without DIRHOP_TEST_TREES, made here.
big_tree() {
  cd "$("$BATS_TEST_DIRNAME/trees.sh" "${DIRHOP_TEST_TREES:-$T/trees}")/budget"
}

@test "budget message after 13,743 steps" {
  big_tree
  run_z .a b zz
  [ "$status" -eq 1 ]
  [ "$err" = "Stack is limited. Be more concrete!" ]
  [ "$out" = "" ]
}

@test "hidden directories, files and links" {
  mkdir -p .hidden/target real/target
  touch plainfile
  ln -s real link
  run_z .hid
  [ "$status" -eq 1 ]
  run_z .plainf
  [ "$status" -eq 1 ]
  run_z .lin tar
  [ "$out" = "cd $T/link/target" ]
}

@test "a deleted current directory is reported" {
  mkdir gone
  cd gone
  rmdir "$T/gone"
  run_z .a
  [ "$status" -eq 1 ]
  [ "$err" = "Cannot read the current directory (was it removed?). Change to an existing directory first." ]
  [ "$out" = "" ]
}

@test "hostile names are entered by eval and nothing in them runs" {
  names=('$(touch pwned)' '`touch pwned`' 'a;touch pwned' "it's" 'say "hi"' 'back\' $'new\nline' 'sp ace' '!bang' $'\xff\xfe')
  for name in "${names[@]}"; do
    mkdir "$T/q$name"
    out=$(cd "$T" && sh -c 'eval "$("$0" ".q")" && pwd' "$Z_SUBPRG"; printf x)
    out=${out%x}
    [ "$out" = "$T/q$name"$'\n' ] || { echo "failed for: $name -> $out"; return 1; }
    [ ! -e "$T/pwned" ] && [ ! -e pwned ]
    rmdir "$T/q$name"
  done
}

@test "write failure on standard output is reported" {
  mkdir -p abc
  set +e
  "$Z_SUBPRG" .ab >/dev/full 2>"$T.err"
  status=$?
  set -e
  [ "$status" -eq 1 ]
  [ "$(cat "$T.err")" = "Cannot write the result command to standard output." ]
  rm -f "$T.err"
}

@test "drives: searched in turn, the root stands in front of the path" {
  mkdir -p e/proj f/proj/src
  DIRHOP_DRIVE_E=$T/e DIRHOP_DRIVE_F=$T/f/ run_z e: f: proj src
  [ "$status" -eq 0 ]
  [ "$err" = "searching E:, F:" ]
  [ "$out" = "cd $T/f/proj/src" ]
}

@test "drives: a relative root is taken from the start directory; / gives a single slash" {
  mkdir -p e/abc
  DIRHOP_DRIVE_E=e run_z e: ab
  [ "$out" = "cd $T/e/abc" ]
  IFS=/ read -ra levels <<<"${T#/}"  # the scratch directory's own path, level by level
  DIRHOP_DRIVE_R=/ run_z r: "${levels[@]}" e ab
  [ "$out" = "cd $T/e/abc" ]
}

@test "drives: absent drives and the failure line break" {
  mkdir -p e/x
  DIRHOP_DRIVE_E=$T/e run_z e: q: x zz
  [ "$status" -eq 1 ]
  [ "$err" = $'searching E:drive Q: not found. Edit z.cmd and y.cmd!\n\r' ]
  [ "$out" = "" ]
  DIRHOP_DRIVE_E=$T/e run_z e: zz
  [ "$err" = $'searching E:\n\rSorry, similar directory names not found.' ]
  touch notadir
  DIRHOP_DRIVE_N=$T/notadir run_z n: x
  [ "$err" = $'drive N: not found. Edit z.cmd and y.cmd!\n\r' ]
  DIRHOP_DRIVE_E=$T/e run_z e: 1: x zz
  [ "$err" = $'searching E:drive 1: not found. Edit z.cmd and y.cmd!\n\r' ]
}

@test "drives: a relative search ignores them" {
  mkdir -p abc
  DIRHOP_DRIVE_E=/nonexistent run_z e: .ab
  [ "$status" -eq 0 ]
  [ "$err" = "" ]
  [ "$out" = "cd $T/abc" ]
}

@test "--help and --version alone: on standard output, exit 0, whatever the settings" {
  DIRHOP_OUTPUT=wrong DIRHOP_QUIET=1 run_z --version
  [ "$status" -eq 0 ] && [ "$err" = "" ]
  version=$(sed -n 's/^project(dirhop VERSION \([0-9.]*\) .*/\1/p' "$BATS_TEST_DIRNAME/../../CMakeLists.txt")
  [ "$out" = "dirhop $version"$'\n' ]
  run_z --help
  [ "$status" -eq 0 ] && [ "$err" = "" ]
  [ "${out%%$'\n'*}" = "Usage: z_subprg [DRIVE: ...] ABBREVIATION ..." ]
  # Every setting the program reads has its line; the drive roots share one. DIRHOP_TEST_* (ARGUMENTS,
  # STALL) are read only by the Windows test build.
  settings=$(grep -rhoE '"DIRHOP_[A-Z_]+' "$BATS_TEST_DIRNAME/../../src" | tr -d '"' |
    sed 's/^DIRHOP_DRIVE_[A-Z]$/DIRHOP_DRIVE_X/' | grep -v "^DIRHOP_TEST_" | sort -u)
  [ -n "$settings" ]
  for name in $settings DIRHOP_DRIVE_X; do
    [[ "$out" == *$'\n  '"$name "* ]] || { echo "no line for $name"; return 1; }
  done
  [[ "$out" == *"man dirhop"* ]]
}

@test "--help and --version among other arguments are abbreviations" {
  mkdir -p ./--help/--version
  run_z .--help --version
  [ "$status" -eq 0 ] && [ "$out" = "cd $T/--help/--version" ]
  run_z --version x
  [ "$status" -eq 1 ] && [ "$out" = "" ]
  [ "$err" = "Sorry, similar directory names not found." ]
}

@test "standard output on a terminal: the drive's text, the command and the hint each on a line" {
  mkdir -p abc
  cmd=$(printf '%q ' env DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" t: ab)
  run script -qec "$cmd; echo \"[exit \$?]\"" /dev/null
  hint="dirhop: z_subprg only prints the command; load the shell functions z and y to jump (man dirhop)."
  # The terminal turns each line feed into a carriage return and a line feed.
  [ "$output" = "searching T:"$'\r\n\r'"cd $T/abc"$'\r\n\r'"$hint"$'\r\n\r'"[exit 0]"$'\r' ] ||
    { printf 'output %q\n' "$output"; return 1; }
}

# Every match of a run, one path a line (the list itself ends each path with a NUL byte).
every_match() {
  DIRHOP_MATCHES=all "$Z_SUBPRG" "$@" </dev/null 2>/dev/null | tr '\0' '\n'
}

@test "globstar: ** spans levels, shallowest first; without the setting it admits one level" {
  mkdir -p projects/birch/web/src projects/birch/src projects/dirhop/docs srcs
  DIRHOP_GLOBSTAR=1 run_z .pro '**' src
  [ "$status" -eq 0 ]
  [ "$err" = "" ]
  [ "$out" = "cd $T/projects/birch/src" ]
  DIRHOP_GLOBSTAR=1 run_z .'**' dirhop
  [ "$out" = "cd $T/projects/dirhop" ]
  [ "$(DIRHOP_GLOBSTAR=1 every_match .'**' src)" = "$T/srcs
$T/projects/birch/src
$T/projects/birch/web/src" ]
  # The old meaning: "**" admits every directory of one level.
  run_z .'**' src
  [ "$status" -eq 1 ]
  [ "$err" = "Sorry, similar directory names not found." ]
  DIRHOP_GLOBSTAR=0 run_z .'**' bir
  [ "$out" = "cd $T/projects/birch" ]
}

@test "globstar: a directory is listed once, whatever ways lead to it" {
  mkdir -p a/b/c
  ln -s .. a/b/up
  ln -s "$T" a/top
  ln -s "$T/a/b" side
  DIRHOP_GLOBSTAR=1 run_z .'**' nothing
  [ "$status" -eq 1 ]
  [ "$err" = "Sorry, similar directory names not found." ]
  # Each directory is listed once, by the shallowest way to it: side is a/b, one level up.
  [ "$(DIRHOP_GLOBSTAR=1 every_match .'**' c)" = "$T/side/c" ]
  # side/up and a/b/up lead to a, listed already.
  DIRHOP_GLOBSTAR=1 run_z .'**' up b
  [ "$status" -eq 1 ]
}

@test "globstar: the budget ends a search that spans levels" {
  big_tree
  DIRHOP_GLOBSTAR=1 run_z .'**' zz
  [ "$status" -eq 1 ]
  [ "$err" = "Stack is limited. Be more concrete!" ]
  [ "$out" = "" ]
}
