#!/usr/bin/env bats
# The packages: the Debian package and the tarball, built by cpack from the build tree; the
# Debian package is also installed into a scratch root, then removed.
#   DIRHOP_BUILD    the build directory (CPackConfig.cmake)
#   DIRHOP_CPACK    the cpack program
#   DIRHOP_VERSION  the project version

setup_file() {
  export W
  W=$(mktemp -d)
  (cd "$W" && "$DIRHOP_CPACK" -G "DEB;TGZ" --config "$DIRHOP_BUILD/CPackConfig.cmake" -B "$W/out" >"$W/cpack.log" 2>&1) ||
    { cat "$W/cpack.log" >&3; return 1; }
  export DEB TGZ
  DEB=$(ls "$W"/out/dirhop_*.deb)
  TGZ=$(ls "$W"/out/dirhop-*.tar.gz)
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
  usr/share/dirhop/dirhop.nu
  usr/share/man/man1/dirhop.1.gz
  usr/share/man/man1/z_subprg.1.gz
  usr/share/doc/dirhop/copyright
  usr/share/doc/dirhop/changelog.gz
)

# The manual in ROOT/share/man/man1 names the version in its header, and z_subprg(1) leads to it.
manual_is_versioned() {
  local man1=$1/share/man/man1
  [ "$(zcat "$man1/dirhop.1.gz" | sed -n 's/^\.TH DIRHOP 1 "[^"]*" "\([^"]*\)".*/\1/p')" = "dirhop $DIRHOP_VERSION" ]
  [ "$(zcat "$man1/z_subprg.1.gz")" = ".so man1/dirhop.1" ]
}

# The program in ROOT/bin runs: its usage text and exit code 1.
program_runs() {
  run "$1/bin/z_subprg"
  [ "$status" -eq 1 ]
  [[ $output == "dirhop: jump to a directory"* ]]
}

@test "the Debian package holds the program, the shell files, the manual and its papers" {
  [ "$(dpkg-deb --field "$DEB" Package)" = dirhop ]
  [ "$(dpkg-deb --field "$DEB" Version)" = "$DIRHOP_VERSION" ]
  [[ "$(dpkg-deb --field "$DEB" Maintainer)" == *@example.org* ]]
  dpkg-deb -x "$DEB" "$W/x"
  for f in "${installed_files[@]}"; do
    [ -f "$W/x/$f" ] || { echo "missing: $f"; return 1; }
  done
  [ -x "$W/x/usr/bin/z_subprg" ]
  program_runs "$W/x/usr"
  manual_is_versioned "$W/x/usr"
  # The licence, in the machine-readable form; the changelog's entry is this version.
  grep -qx 'License: Expat' "$W/x/usr/share/doc/dirhop/copyright"
  grep -qx 'Copyright: 2026 the dirhop authors' "$W/x/usr/share/doc/dirhop/copyright"
  grep -q 'Permission is hereby granted' "$W/x/usr/share/doc/dirhop/copyright"
  [[ "$(zcat "$W/x/usr/share/doc/dirhop/changelog.gz" | head -1)" == "dirhop ($DIRHOP_VERSION) "* ]]
}

@test "the tarball holds the program, the shell files, the manual and the licence" {
  mkdir "$W/t"
  tar -xzf "$TGZ" -C "$W/t"
  local top
  top=$(ls "$W/t")
  [[ $top == "dirhop-$DIRHOP_VERSION-"* ]]
  local root=$W/t/$top f
  for f in bin/z_subprg share/dirhop/dirhop.sh share/dirhop/dirhop.bash share/dirhop/dirhop.zsh \
    share/dirhop/dirhop.fish share/dirhop/dirhop.tcsh share/dirhop/dirhop.elv share/dirhop/dirhop.xsh share/dirhop/dirhop.nu \
    share/man/man1/dirhop.1.gz share/doc/dirhop/LICENSE; do
    [ -f "$root/$f" ] || { echo "missing: $f"; return 1; }
  done
  program_runs "$root"
  manual_is_versioned "$root"
  grep -qx 'Copyright (c) 2026 the dirhop authors' "$root/share/doc/dirhop/LICENSE"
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
