#!/usr/bin/env python3
"""Reads `strace -e trace=chdir,openat -s 65535` output of one z_subprg run and prints the
directories it listed, in order, one per line: each opening of "." as a directory names the
directory of the last successful chdir."""
import re
import sys

CHDIR = re.compile(r'chdir\("((?:[^"\\]|\\.)*)"\)\s*=\s*0')
LIST = re.compile(r'openat\(AT_FDCWD,\s*"\.",\s*[^)]*O_DIRECTORY[^)]*\)\s*=\s*\d+')

current = None
for line in open(sys.argv[1], errors="replace"):
    m = CHDIR.search(line)
    if m:
        current = m.group(1).encode().decode("unicode_escape")
        continue
    if LIST.search(line) and current is not None:
        print(current)
