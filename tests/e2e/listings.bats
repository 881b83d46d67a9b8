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
  mkdir d
  (cd d && seq -f 'f%g' 1 20000 | xargs touch && ln -s . l1 && ln -s . l2)
  start=$(date +%s%N)
  DIRHOP_RUN_TIMEOUT=300 run_z .d $(printf 'l %.0s' $(seq 14)) zz
  elapsed=$((($(date +%s%N) - start) / 1000000))
  expect 1 "" "$BUDGET"
  [ "$elapsed" -lt 3000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a listing that fails for another reason than permission is noted" {
  if ldd "$Z_SUBPRG" >/dev/null 2>&1; then
    skip "a dynamically linked z_subprg cannot even be loaded with 3 descriptors"
  fi
  mkdir -p abc
  # Standard input, output and error take every descriptor the process may open.
  run_cmd bash -c 'ulimit -n 3 && exec "$0" "$@"' "$Z_SUBPRG" .ab
  expect 1 "" "dirhop: skipped $T: the system reported a fault"$'\n\r'"$NOT_FOUND"
}
