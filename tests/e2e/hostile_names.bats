#!/usr/bin/env bats
# Hostile directory names through the real z_subprg: for every name and every POSIX shell,
# `eval "$(z_subprg ...)"` enters the directory, $PWD ends there, and nothing in the name runs (no
# marker file appears). Each name sits beside decoys that a glob or a split word would reach.

load common

setup() { common_setup; }
teardown() { common_teardown; }

@test "z_subprg: every hostile name is entered by eval in every shell, and nothing runs" {
  hostile_names
  [ "$(printf %s "${NAMES[${#NAMES[@]} - 1]}" | wc -c)" -eq 255 ]
  shells=()
  for sh in sh dash bash zsh ksh; do
    if command -v "$sh" >/dev/null; then shells+=("$sh"); fi
  done
  [ "${#shells[@]}" -ge 4 ]
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    dir="$T/case$i"
    mkdir -p "$dir/$name"
    # An abbreviation may not hold a backslash: the part in front of the first one. One that
    # begins with * admits every name, so it gets no decoys.
    abbrev=${name%%\\*}
    [[ $abbrev == \** ]] || mkdir -p "$dir/a" "$dir/ab"
    for sh in "${shells[@]}"; do
      rm -f "$T/pwd"
      run_cmd "$sh" -c 'cd "$1" && eval "$("$0" ".$2")" && printf %s "$PWD" >"$3"' \
        "$Z_SUBPRG" "$dir" "$abbrev" "$T/pwd"
      seen=$(cat "$T/pwd" 2>/dev/null; printf x); seen=${seen%x}
      if [ "$status" -ne 0 ] || [ "$err" != "" ] || [ "$seen" != "$dir/$name" ]; then
        printf '%s, name %q: status %s, err %q, $PWD %q\n' "$sh" "$name" "$status" "$err" "$seen"
        return 1
      fi
      if [ -n "$(find "$T" -name marker)" ]; then
        printf '%s, name %q: a marker file was created\n' "$sh" "$name"
        return 1
      fi
    done
  done
}
