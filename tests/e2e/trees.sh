#!/usr/bin/env bash
# trees.sh DIR: makes the large trees that several suites only search, once, in DIR (kept for the
# next run), and prints DIR. Making and removing them takes seconds each on a disk, a copy per test
# took most of those suites' time.
#   DIR/budget   a1..a120, each with b1..b120: 14,400 directories, past the budget of 13,743
#   DIR/listing  d: 20,000 files and two links to itself (l1, l2)
set -euo pipefail
dir=$1
if [ ! -e "$dir/.made" ]; then
  parent=$(dirname "$dir")
  mkdir -p "$parent"
  tmp=$(mktemp -d "$dir.XXXXXX")
  mkdir -p "$tmp"/budget/a{1..120}/b{1..120} "$tmp/listing/d"
  (cd "$tmp/listing/d" && seq -f 'f%g' 1 20000 | xargs touch && ln -s . l1 && ln -s . l2)
  touch "$tmp/.made"
  # Another run that made them first wins; this copy goes.
  mv -T "$tmp" "$dir" 2>/dev/null || rm -rf "$tmp"
fi
printf '%s\n' "$dir"
