#!/usr/bin/env bats
# The Debian package: built by cpack from the build tree, unpacked and installed into a
# scratch root, then removed.
#   DIRHOP_BUILD  the build directory (CPackConfig.cmake)
#   DIRHOP_CPACK  the cpack program

setup_file() {
  export W
  W=$(mktemp -d)
  (cd "$W" && "$DIRHOP_CPACK" -G DEB --config "$DIRHOP_BUILD/CPackConfig.cmake" -B "$W/out" >"$W/cpack.log" 2>&1) ||
    { cat "$W/cpack.log" >&3; return 1; }
  export DEB
  DEB=$(ls "$W"/out/dirhop_*.deb)
}

teardown_file() {
  rm -rf "$W"
}

installed_files=(
  usr/bin/z_subprg
  usr/share/dirhop/dirhop.sh
  usr/share/dirhop/dirhop.bash
  usr/share/dirhop/dirhop.zsh
  usr/share/dirhop/dirhop.fish
  usr/share/dirhop/dirhop.tcsh
  usr/share/dirhop/dirhop.elv
  usr/share/dirhop/dirhop.xsh
  usr/share/man/man1/dirhop.1
)

@test "the package holds the program, the shell files and the manual" {
  [ "$(dpkg-deb --field "$DEB" Package)" = dirhop ]
  dpkg-deb -x "$DEB" "$W/x"
  for f in "${installed_files[@]}"; do
    [ -f "$W/x/$f" ] || { echo "missing: $f"; return 1; }
  done
  [ -x "$W/x/usr/bin/z_subprg" ]
  # The packaged program runs: its usage text and exit code 1.
  run "$W/x/usr/bin/z_subprg"
  [ "$status" -eq 1 ]
  [[ $output == "dirhop: jump to a directory"* ]]
}

@test "dpkg installs the package into a scratch root and removes it cleanly" {
  local root=$W/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  local dpkg=(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends
    --force-script-chrootless)
  run "${dpkg[@]}" -i "$DEB"
  echo "$output"
  [ "$status" -eq 0 ]
  for f in "${installed_files[@]}"; do
    [ -f "$root/$f" ] || { echo "missing: $f"; return 1; }
  done
  [ "$(dpkg-query --root="$root" -W -f='${Status}' dirhop)" = "install ok installed" ]

  run "${dpkg[@]}" --purge dirhop
  echo "$output"
  [ "$status" -eq 0 ]
  for f in "${installed_files[@]}"; do
    [ ! -e "$root/$f" ] || { echo "left behind: $f"; return 1; }
  done
  [ ! -e "$root/usr/share/dirhop" ]
}
