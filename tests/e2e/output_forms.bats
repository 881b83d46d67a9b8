#!/usr/bin/env bats
# The output forms, the logical current directory and drive roots through the real z_subprg.

load common

setup() { common_setup; }
teardown() { common_teardown; }

@test "path form: the full path and one slash, every byte as it is, cd-able as data" {
  hostile_names
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    dir=$(printf '%s/p%02d' "$T" "$i")
    mkdir -p "$dir/$name"
    DIRHOP_OUTPUT=path run_z ".${dir##*/}" ""
    if [ "$status" -ne 0 ] || [ "$out" != "$dir/$name/" ] || [ "$err" != "" ]; then
      printf 'name %q: status %s, out %q, err %q\n' "$name" "$status" "$out" "$err"
      return 1
    fi
    # As a shell function takes it: a command substitution, the slash stripped, cd.
    seen=$(cd "$T" && out=$(DIRHOP_OUTPUT=path "$Z_SUBPRG" ".${dir##*/}" "") &&
      cd -- "${out%/}" && printf '%sx' "$PWD")
    [ "${seen%x}" = "$dir/$name" ] || { printf 'cd into %q: %q\n' "$name" "$seen"; return 1; }
  done
}

@test "every match: each path once, NUL after each, the first one the default result" {
  hostile_names
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    mkdir -p "$(printf '%s/p%02d' "$T" "$i")/$name"
  done
  DIRHOP_MATCHES=all "$Z_SUBPRG" .p "" >"$T.list" 2>"$T.err"
  [ ! -s "$T.err" ]
  got=()
  local LC_ALL=C  # read byte by byte: a broken UTF-8 sequence must not swallow the NUL after it
  while IFS= read -r -d '' p; do got+=("$p"); done <"$T.list"
  rm -f "$T.list" "$T.err"
  [ "${#got[@]}" -eq "${#NAMES[@]}" ]
  for n in $(seq 1 "${#NAMES[@]}"); do
    want=$(printf '%s/p%02d/%s' "$T" "$n" "${NAMES[n - 1]}"; printf x)
    found=0
    for p in "${got[@]}"; do [ "$p" = "${want%x}" ] && found=1; done
    [ "$found" -eq 1 ] || { printf 'missing %q\n' "${want%x}"; return 1; }
  done
  DIRHOP_OUTPUT=path run_z .p ""
  [ "$out" = "${got[0]}/" ]
}

@test "every match: overlapping drives list a directory once" {
  mkdir -p sub proj/src proj/srv
  DIRHOP_DRIVE_C=$T DIRHOP_DRIVE_H=$T/sub/.. DIRHOP_MATCHES=all \
    "$Z_SUBPRG" h: c: pro sr >"$T.list" 2>"$T.err"
  [ "$(cat "$T.err")" = "searching H:, C:" ]
  # Listed in the order the file system gives; each once, each ended by a NUL.
  [ "$(tr '\0' '\n' <"$T.list" | sort)" = "$T/proj/src"$'\n'"$T/proj/srv" ]
  [ "$(tr -cd '\0' <"$T.list" | wc -c)" -eq 2 ]
  rm -f "$T.list" "$T.err"
}

@test "refused settings and the end of the screen line" {
  mkdir -p abc
  DIRHOP_OUTPUT=cmd run_z .ab
  expect 1 "" "dirhop: DIRHOP_OUTPUT='cmd' is not a valid setting; use command or path."
  DIRHOP_MATCHES=some run_z .ab
  expect 1 "" "dirhop: DIRHOP_MATCHES='some' is not a valid setting; use first or all."
  DIRHOP_END_LINE=yes run_z .ab
  expect 1 "" "dirhop: DIRHOP_END_LINE='yes' is not a valid setting; use 0 or 1."
  DIRHOP_END_LINE=1 run_z .zz
  expect 1 "" $'Sorry, similar directory names not found.\n\r'
  DIRHOP_END_LINE=1 DIRHOP_DRIVE_X=$T run_z x: ab
  expect 0 "cd $T/abc" $'searching X:\n\r'
}

@test "relative search from a link stays inside the path the user typed" {
  mkdir -p real/proj/src
  ln -s real link
  cd link/proj
  PWD=$T/link/proj run_z .sr
  expect 0 "cd $T/link/proj/src" ""
  # A $PWD that is stale, or not in normal form, is not trusted: the physical directory.
  for stale in "$T" "$T/link/../link/proj" "link/proj"; do
    PWD=$stale run_z .sr
    expect 0 "cd $T/real/proj/src" ""
  done
}

@test "a drive root is read as cd reads it: .. after a link takes the link away" {
  mkdir -p real/inner b/target
  ln -s real/inner lnk
  DIRHOP_DRIVE_X=$T/lnk/../b/. run_z x: tar
  expect 0 "cd $T/b/target" "searching X:"
  cd real
  DIRHOP_DRIVE_X=../lnk/../b run_z x: tar
  expect 0 "cd $T/b/target" "searching X:"
}

@test "relative drive roots come from the start directory on every drive" {
  mkdir -p a/x bdir/y ddir/tgt
  DIRHOP_DRIVE_A=$T/a DIRHOP_DRIVE_B=bdir DIRHOP_DRIVE_D=./ddir run_z a: b: d: tg
  expect 0 "cd $T/ddir/tgt" "searching A:, B:, D:"
  DIRHOP_DRIVE_A=$T/a DIRHOP_DRIVE_B=bdir DIRHOP_DRIVE_D=ddir run_z a: b: b: d: y
  expect 0 "cd $T/bdir/y" "searching A:, B:"
}
