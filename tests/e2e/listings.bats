#!/usr/bin/env bats
# What the search leaves out and how long it may take, through the real z_subprg: excluded paths
# and names, and the limit on the whole run.

load common

NOT_FOUND="Sorry, similar directory names not found."
BUDGET="Stack is limited. Be more concrete!"

setup() { common_setup; }
teardown() { common_teardown; }

@test "exclusions: a drive root, a start directory, a path and a name" {
  mkdir -p e/proj/node_modules/lib e/proj/src/lib other/lib
  DIRHOP_DRIVE_E=$T/e DIRHOP_SKIP=node_modules run_z e: pro "" lib
  expect 0 "cd $T/e/proj/src/lib" "searching E:"
  DIRHOP_DRIVE_E=$T/e DIRHOP_SKIP="$T/e/proj/src:$T/e/proj/node_modules" run_z e: pro "" lib
  expect 1 "" $'searching E:\n\r'"$NOT_FOUND"
  # The drive root itself, named with a closing slash: nothing below it is listed.
  DIRHOP_DRIVE_E=$T/e DIRHOP_DRIVE_O=$T/other DIRHOP_SKIP="$T/e/" run_z e: o: lib
  expect 0 "cd $T/other/lib" "searching E:, O:"
  cd e/proj
  DIRHOP_SKIP=$T/e/proj run_z .src
  expect 1 "" "$NOT_FOUND"
  DIRHOP_SKIP=$T/e/proj/src run_z .src
  expect 1 "" "$NOT_FOUND"
  DIRHOP_SKIP=proj run_z .src  # a name never applies to the start directory
  expect 0 "cd $T/e/proj/src" ""
}

@test "exclusions by path hold whichever path reaches the directory: through a link to it, or to a directory above" {
  mkdir -p e/real/tgt e/up/real/tgt
  ln -s "$T/e/real" e/lnk
  ln -s "$T/e/up" e/alias
  export DIRHOP_DRIVE_E=$T/e
  DIRHOP_SKIP=$T/e/real run_z e: lnk tgt  # the link is no candidate
  expect 1 "" $'searching E:\n\r'"$NOT_FOUND"
  DIRHOP_SKIP=$T/e/up/real run_z e: alias real tgt  # a plain name below a linked directory
  expect 1 "" $'searching E:\n\r'"$NOT_FOUND"
  run_z e: lnk tgt  # without the exclusion, both are found
  expect 0 "cd $T/e/lnk/tgt" "searching E:"
  run_z e: alias real tgt
  expect 0 "cd $T/e/alias/real/tgt" "searching E:"
}

@test "read-ahead workers read what the search enters next, and never what it excludes" {
  command -v strace >/dev/null || skip "strace is not installed"
  # a1 is the head; a2 and a3 are named to the workers, who read them and their admitted
  # subdirectories: a2/bx is excluded by path, a3/node_modules-b by name, a3/by is read. A worker
  # opens a subdirectory by its name in its parent, without crossing into another mount.
  # The search lists a1's 200 subdirectories first, which gives the workers time; whether they
  # got to a3/by before the end is still up to the machine, so the run is repeated until they do.
  mkdir -p e/a2/bx/c e/a2/b2 e/a3/node_modules-b/c e/a3/by
  mkdir -p e/a1/b{100..299}
  local seen=0 try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    # (A sanitizer build's leak check cannot work beneath a tracer.)
    DIRHOP_DRIVE_E=$T/e DIRHOP_READ_AHEAD=4 DIRHOP_SKIP="$T/e/a2/bx:node_modules-b" \
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 run_cmd strace -f -qq -e trace=open,openat,openat2 -o "$T.trace" "$Z_SUBPRG" e: a b zz
    expect 1 "" $'searching E:\n\r'"$NOT_FOUND"
    if grep -E "\"$T/e/a2/bx\"|\"bx\"|node_modules-b\"" "$T.trace"; then return 1; fi
    if grep -qE "\"$T/e/a3/by\"|openat2\([0-9]+, \"by\"" "$T.trace"; then seen=1; break; fi
  done
  rm -f "$T.trace"
  [ "$seen" = 1 ]
}

@test "refused exclusions and limits end the run before any search" {
  mkdir -p abc
  DIRHOP_SKIP=abc:rel/path run_z .ab
  expect 1 "" "dirhop: DIRHOP_SKIP='abc:rel/path' is not a valid setting; use absolute paths and names, separated by ':'."
  DIRHOP_TIMEOUT=1.5 run_z .ab
  expect 1 "" "dirhop: DIRHOP_TIMEOUT='1.5' is not a valid setting; use a whole number of milliseconds from 0 (no limit) to 86400000."
  DIRHOP_RUN_TIMEOUT=90000000 run_z .ab
  expect 1 "" "dirhop: DIRHOP_RUN_TIMEOUT='90000000' is not a valid setting; use a whole number of milliseconds from 0 (no limit) to 86400000."
}

@test "the run's limit ends a search that reads one huge directory again and again" {
  # d: 20,000 files and two links to itself, made once (tests/e2e/trees.sh).
  cd "$("$BATS_TEST_DIRNAME/trees.sh" "${DIRHOP_TEST_TREES:-$T/trees}")/listing"
  start=$(date +%s%N)
  DIRHOP_RUN_TIMEOUT=300 run_z .d $(printf 'l %.0s' $(seq 14)) zz
  elapsed=$((($(date +%s%N) - start) / 1000000))
  expect 1 "" "$BUDGET"
  [ "$elapsed" -lt 3000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a listing that fails for another reason than permission is noted" {
  if ldd "$Z_SUBPRG" 2>/dev/null | grep -q '=>'; then  # (a static PIE: "statically linked")
    skip "a dynamically linked z_subprg cannot even be loaded with 3 descriptors"
  fi
  mkdir -p abc
  # Standard input, output and error take every descriptor the process may open.
  run_cmd bash -c 'ulimit -n 3 && exec "$0" "$@"' "$Z_SUBPRG" .ab
  expect 1 "" "dirhop: skipped $T: the system reported a fault"$'\n\r'"$NOT_FOUND"
}
