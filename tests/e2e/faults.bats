#!/usr/bin/env bats
# Faults of the environment through the real z_subprg, each with the outcome it must have. As root,
# the permission cases run without the file-permission capabilities.

load common

NOT_FOUND="Sorry, similar directory names not found."
NO_CWD="Cannot read the current directory (was it removed?). Change to an existing directory first."
OUTPUT_FAILED="Cannot write the result command to standard output."

setup() { common_setup; }
teardown() { common_teardown; }

# "ab" ranks ahead of "xab"; when ab cannot be used the search must backtrack to xab.
two_candidates() {
  mkdir -p ab/target xab/target
  run_cmd unprivileged "$Z_SUBPRG" .ab ta
  expect 0 "cd $T/ab/target" ""
}

@test "unreadable directory lists empty: the search backtracks" {
  two_candidates
  chmod 311 ab
  run_cmd unprivileged "$Z_SUBPRG" .ab ta
  expect 0 "cd $T/xab/target" ""
}

@test "directory without search permission is not entered: the search backtracks" {
  two_candidates
  chmod 644 ab
  run_cmd unprivileged "$Z_SUBPRG" .ab ta
  expect 0 "cd $T/xab/target" ""
}

@test "start directories that cannot be read or entered find nothing" {
  mkdir -p here/abc root/abc
  chmod 311 here
  chmod 600 root
  cd here
  run_cmd unprivileged "$Z_SUBPRG" .ab
  expect 1 "" "$NOT_FOUND"
  cd "$T"
  run_cmd unprivileged env DIRHOP_DRIVE_R="$T/root" "$Z_SUBPRG" r: ab
  expect 1 "" $'searching R:\n\r'"$NOT_FOUND"
}

@test "symbolic link loop: followed while the system resolves it, then a dead end" {
  ln -s . a
  run_z .a a a
  expect 0 "cd $T/a/a/a" ""
  # The system gives up after 40 links in one path: those levels are empty.
  run_z .a $(printf 'a %.0s' $(seq 44))
  expect 1 "" "$NOT_FOUND"
}

@test "link chain longer than the longest path the system accepts: a dead end" {
  long=$(printf 'l%.0s' $(seq 250))
  ln -s . "$long"
  run_z ".lll" $(printf 'lll %.0s' $(seq 9))
  expect 0 "cd $T$(printf "/$long%.0s" $(seq 10))" ""
  run_z ".lll" $(printf 'lll %.0s' $(seq 19))  # level 19 would be over 4,096 bytes
  expect 1 "" "$NOT_FOUND"
}

@test "16 open files at most" {
  mkdir -p ab/target xab/target
  run_cmd bash -c 'ulimit -n 16 && exec "$0" "$@"' "$Z_SUBPRG" .ab ta
  expect 0 "cd $T/ab/target" ""
}

@test "deleted current directory with drive arguments in front" {
  mkdir -p gone/deeper
  cd gone/deeper
  rm -r "$T/gone"
  run_cmd env DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" t: .a
  expect 1 "" "$NO_CWD"
}

@test "empty arguments admit every name" {
  mkdir -p only/inner
  run_cmd env DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" t: ""
  expect 0 "cd $T/only" "searching T:"
  run_z .only ""
  expect 0 "cd $T/only/inner" ""
}

@test "100,000-byte arguments" {
  mkdir -p only
  big=$(printf 'a%.0s' $(seq 100000))
  run_z ".$big"
  expect 1 "" "$NOT_FOUND"
  run_cmd env DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" "t:$big" only
  expect 0 "cd $T/only" "searching T:"
}

@test "10,000 arguments" {
  mkdir -p ab empty
  run_z .a $(printf 'x %.0s' $(seq 9999))
  expect 1 "" "$NOT_FOUND"
  run_cmd env DIRHOP_DRIVE_T="$T/empty" "$Z_SUBPRG" $(printf 't: %.0s' $(seq 9999)) zz
  expect 1 "" "searching T:$(printf ', T:%.0s' $(seq 9998))"$'\n\r'"$NOT_FOUND"
}

@test "arguments with control bytes and bytes 0x80 to 0xFF" {
  local b octal byte name=''
  for ((b = 1; b <= 255; b++)); do
    ((b < 32 || b >= 128)) || continue
    printf -v octal %03o "$b"
    printf -v byte "\\$octal"
    name+=$byte
  done
  [ ${#name} -gt 0 ]
  mkdir "$T/$name"
  run_z ".$name"
  expect 0 "cd \"$T/$name\"" ""
  run_cmd sh -c 'eval "$("$0" "$1")" && printf %s "$PWD"' "$Z_SUBPRG" ".$name"
  expect 0 "$T/$name" ""
  run_z $'\x80:' x
  expect 1 "" $'drive \x80: not found. Edit z.cmd and y.cmd!\n\r'
  run_z $'\x01:' x  # a control byte is shown as every message shows one
  expect 1 "" $'drive ?: not found. Edit z.cmd and y.cmd!\n\r'
}

@test "closed standard output is a write failure" {
  mkdir -p abc
  run_cmd bash -c 'exec "$0" "$@" >&-' "$Z_SUBPRG" .ab
  expect 1 "" "$OUTPUT_FAILED"
}

@test "full device after a progress line is a write failure" {
  mkdir -p abc
  run_cmd bash -c 'exec "$0" "$@" >/dev/full' env DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" t: ab
  [ "$status" -eq 1 ] && [ "$out" = "" ]
  [ "$err" = "searching T:$OUTPUT_FAILED" ]
}

@test "closed standard output with a terminal: the terminal does not stand in for it" {
  # Once the progress line has opened the terminal, it must not take the free descriptor 1.
  mkdir -p abc
  cmd=$(printf '%q ' env DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" t: ab)
  run_cmd script -qec "$cmd >&-; echo \" exit \$?\"" /dev/null
  [[ "$out" == *"searching T:$OUTPUT_FAILED exit 1"* ]] || { printf 'out %q\n' "$out"; return 1; }
}

@test "standard output that nobody reads ends the run at its limit" {
  # 800 matches of over 200 bytes each: more than a pipe holds. The fifo is held open for reading
  # by the writer itself, and never read.
  mkdir $(for i in $(seq 800); do printf 'd%04d%0200d ' "$i" 0; done)
  mkfifo "$T/unread"
  start=$(date +%s%N)
  run_cmd timeout 60 bash -c 'exec 3<>"$0" && exec "$@" >&3' "$T/unread" \
    env DIRHOP_MATCHES=all DIRHOP_RUN_TIMEOUT=1000 "$Z_SUBPRG" .d
  elapsed=$((($(date +%s%N) - start) / 1000000))
  expect 1 "" "Stack is limited. Be more concrete!"
  [ "$elapsed" -lt 20000 ] || { echo "took $elapsed ms"; return 1; }
}
