#!/usr/bin/env bats
# One or two words from where a person stands, on a home tree of about 10,000 directories: the
# real z_subprg as the shell functions run it (a person's run, drive H: the home directory).
# Z_SUBPRG names the binary under test.

load common

setup_file() {
  export HOME_TREE=$BATS_FILE_TMPDIR/home
  "$BATS_TEST_DIRNAME/home_tree.sh" "$HOME_TREE" 20261217
}

setup() { common_setup; }
teardown() { common_teardown; }

# Runs z_subprg from $HOME_TREE/$1 with the words that follow, as the functions do.
jump_from() {
  local from=$HOME_TREE/$1
  shift
  (cd "$from" && PWD=$from run_cmd env DIRHOP_INTERACTIVE=1 DIRHOP_GLOBSTAR=1 DIRHOP_OUTPUT=path \
    DIRHOP_DRIVE_H="$HOME_TREE" "$Z_SUBPRG" h: "$@" && printf '%s\n%s\n%s.' "$status" "$out" "$err")
}

@test "one or two words land where meant, from where one stands" {
  # from | words | where it lands (empty: a miss)
  local rows=(
    "projects/acme-api|handlers|projects/acme-api/src/handlers"
    "projects/birch|handlers|projects/birch/src/handlers"
    "projects/birch/docs|handlers|projects/acme-api/src/handlers"
    ".|dags|projects/airflow/dags"
    "archive/2019|dags|projects/airflow/dags"
    ".|taxes 2023|Documents/taxes/2023"
    ".|lodash|projects/acme-web/node_modules/lodash"
    ".|pr mob mobile|projects/acme-mobile/android/app/src/main/java/com/acme/mobile"
    ".|nvim|.config/nvim"
    ".|conf nvim|.config/nvim"
    ".|pr ** e2e|projects/acme-web/tests/e2e"
    ".|acme-web|projects/acme-web"
    ".|objects|"
    ".|zzqx|"
  )
  local row from words want got status out err failed=0
  for row in "${rows[@]}"; do
    IFS='|' read -r from words want <<<"$row"
    set -f
    # shellcheck disable=SC2086 # the words are split on purpose
    got=$(jump_from "$from" $words)
    set +f
    status=${got%%$'\n'*}
    got=${got#*$'\n'}
    out=${got%%$'\n'*}
    err=${got#*$'\n'}
    err=${err%.}
    if [ -n "$want" ]; then
      [ "$status" = 0 ] && [ "$out" = "$HOME_TREE/$want/" ] && [ "$err" = "" ] && continue
    else
      [ "$status" = 1 ] && [ "$out" = "" ] && [[ $err == "Sorry, similar directory names not found."* ]] &&
        continue
    fi
    printf 'from %s, z %s: status %s, out %s, err %s (want %s)\n' "$from" "$words" "$status" "$out" "$err" "$want"
    failed=1
  done
  [ "$failed" -eq 0 ]
}

# Twenty-five levels, each with a link beside it to the next: 26 directories, each listed once
# however many ways lead to it, in every walk that spans levels.
@test "every directory is listed once, whatever ways lead to it" {
  local at=$T/t level
  mkdir "$at"
  for ((level = 1; level <= 25; ++level)); do
    mkdir "$at/d$level"
    ln -s "d$level" "$at/l$level"
    at=$at/d$level
  done
  cd "$T/t"
  for env in "DIRHOP_GLOBSTAR=1" "DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_H=/nonexistent"; do
    # shellcheck disable=SC2086 # the settings are split on purpose
    run_cmd env $env "$Z_SUBPRG" .'**' zz
    [ "$status" -eq 1 ] && [[ $err == "Sorry, similar directory names not found."* ]] ||
      { echo "$env: status $status, err $err"; return 1; }
    run_cmd env $env DIRHOP_OUTPUT=path "$Z_SUBPRG" .'**' d25
    # By whichever way the walk met first.
    [ "$status" -eq 0 ] && [ "$(cd "$out" && pwd -P)" = "$at" ] ||
      { echo "$env: status $status, out $out"; return 1; }
  done
}
