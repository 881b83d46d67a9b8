# Shared by the fault and hostile-name tables. Z_SUBPRG names the binary under test.

# Helpers run without bats' record of the stack at each command (a trap on DEBUG, which set -T
# hands down to every function called): in the helpers that build and check the tables it cost
# about a third of the suites' time. A failure inside a helper is reported at the line of the test
# that called it. The test's own lines are still traced.
untrace_helpers() { set +T; }

common_setup() {
  untrace_helpers
  : "${Z_SUBPRG:?Z_SUBPRG must name the z_subprg binary}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  chmod 755 "$T"
  cd "$T" || return 1
}

common_teardown() {
  cd /
  chmod -R u+rwx "$T" 2>/dev/null
  rm -rf "$T" "$T.out" "$T.err"
}

# Runs a command with stdout and the screen (stderr, no terminal) kept apart; sets status, out
# and err byte for byte. No process but the command: the tables run it thousands of times.
run_cmd() {
  set +e
  "$@" >"$T.out" 2>"$T.err" </dev/null
  status=$?
  read_whole out "$T.out"
  read_whole err "$T.err"
  set -e
}

# read_whole VAR FILE: sets VAR to what FILE holds, byte for byte; a NUL byte, which no shell
# variable can hold, is dropped (as $(cat FILE) drops it).
read_whole() {
  local parts=()
  mapfile -d '' parts <"$2"
  printf -v "$1" %s "${parts[@]}"
}

run_z() { run_cmd "$Z_SUBPRG" "$@"; }

# Runs a command without the file-permission capabilities when root, so that modes are obeyed.
unprivileged() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search,-fowner -- "$@"
  else
    "$@"
  fi
}

# Fails with what was seen unless status, stdout and screen are as given.
expect() {
  local want_status=$1 want_out=$2 want_err=$3
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
    printf 'status %s, wanted %s\nout  %q\nwant %q\nerr  %q\nwant %q\n' \
      "$status" "$want_status" "$out" "$want_out" "$err" "$want_err"
    return 1
  fi
}

# The one table of hostile directory names, shared with the shell tests.
# shellcheck source=../hostile_names.bash
source "${BATS_TEST_DIRNAME}/../hostile_names.bash"
