# dirhop for elvish: z and y change to the directory that z_subprg finds.
# A module: link or copy this file into the library folder (~/.config/elvish/lib/dirhop.elv),
# then in ~/.config/elvish/rc.elv:
#   use dirhop; var z~ = $dirhop:z~; var y~ = $dirhop:y~
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a change of directory is not remembered (both read at each change)
# z_subprg runs with DIRHOP_INTERACTIVE=1: drive H is the home directory and drive C is / unless
# DIRHOP_DRIVE_H or DIRHOP_DRIVE_C is set, and h: is passed over without a home directory; and
# with DIRHOP_GLOBSTAR=1: an argument ** spans levels. elvish passes * to a function as typed
# only when quoted: z '*' src, z proj '**' src.
#
# z alone goes to the home directory (y alone to /), z - to the directory before the last change
# of directory (elvish's cd has no -: the module records it), and one argument that is ., .. or a
# path with a / (z ../lib, z /etc, z ~/src) to that directory when it exists, all with elvish's
# own cd; z --help shows z_subprg's help. Anything else searches.
#
# Every change of directory is remembered in the memory of z_subprg (man dirhop, MEMORY), for the
# jumps of the shells that search it, through after-chdir: z_subprg --memory add, one process for
# each change (elvish can tell neither the time nor a file's owner itself). z searches the memory
# too, and records its answer itself, with DIRHOP_MEMORY=1.

use path
use re
use str

# The directory before the last change of directory, for z -; $nil before the first.
var -previous = $nil
set before-chdir = [$@before-chdir {|_| set -previous = $pwd }]

# The words of the drive list in the environment variable $name, or of $default when unset.
fn -drives {|name default|
  var list = $default
  if (has-env $name) { set list = (get-env $name) }
  re:find '\S+' $list | each {|m| put $m[text] }
}

# The value of the environment variable $name, or $default when it is unset or empty.
fn -env-or {|name default|
  if (and (has-env $name) (!=s (get-env $name) '')) { get-env $name } else { put $default }
}

# The directory this shell last recorded (the one it started in counts as recorded), and whether
# the hook leaves the change under way (a search's answer that z_subprg records itself).
var -last = $pwd
var -quiet = $false

# The hook, in after-chdir: remembers the current directory in the memory of z_subprg (man dirhop,
# FILES) when it is not the one this shell last recorded, unless DIRHOP_MEMORY=0 or
# DIRHOP_LEARN_CD=0, read each time. elvish can neither tell the time nor the owner of a file
# without a process: z_subprg records the visit, one process for each change of directory (none
# for a prompt where nothing changed), where the memory is a regular file and no link, or not
# there yet (z_subprg refuses a file of another user). Never fails and prints nothing.
set after-chdir = [$@after-chdir {|_|
  if (not (or $-quiet (==s $pwd $-last) (==s (-env-or DIRHOP_MEMORY '') 0) (==s (-env-or DIRHOP_LEARN_CD '') 0))) {
    set -last = $pwd
    var file = (-env-or XDG_STATE_HOME '')
    if (not (str:has-prefix $file /)) { set file = (-env-or HOME '')/.local/state }
    set file = $file/dirhop/memory
    # Only a regular file that is no link, or none yet: nothing else in its place is opened.
    var absent = (try { nop (path:eval-symlinks $file); put $false } catch { put $true })
    if (or (path:is-regular $file) $absent) {
      try { (external (-env-or DIRHOP_Z_SUBPRG z_subprg)) --memory add $pwd >/dev/null 2>/dev/null } catch { }
    }
  }
}]

# Changes to the directory that the arguments name: without a search when there are none ($bare
# is cd's argument list then), or one is -, --help or a directory path; else the one z_subprg
# finds from the drive list and the arguments. A failed search raises z_subprg's exit as an
# exception; the directory stays.
fn -jump {|drives bare args|
  if (== (count $args) 0) {
    cd $@bare
    return
  }
  var a = $args[0]
  if (== (count $args) 1) {
    if (==s $a -) {
      if (eq $-previous $nil) { fail 'dirhop: no previous directory' }
      cd $-previous
      return
    }
    if (==s $a --help) {
      (external (-env-or DIRHOP_Z_SUBPRG z_subprg)) --help
      return
    }
    if (and (or (==s $a .) (==s $a ..) (str:contains $a /)) (path:is-dir &follow-symlink $a)) {
      cd $a
      return
    }
  }
  tmp E:DIRHOP_OUTPUT = path
  tmp E:DIRHOP_MATCHES = first
  tmp E:DIRHOP_END_LINE = 1
  tmp E:DIRHOP_GLOBSTAR = 1
  tmp E:DIRHOP_INTERACTIVE = 1
  # z_subprg is the only process; slurp keeps every byte, and the final / keeps a line feed
  # at the end of a name.
  var out = ((external (-env-or DIRHOP_Z_SUBPRG z_subprg)) $@drives $@args | slurp)
  var dir = /
  if (!=s $out /) { set dir = (str:trim-suffix $out /) }
  # With DIRHOP_MEMORY=1, z_subprg has recorded its answer: the hook leaves it.
  if (==s (-env-or DIRHOP_MEMORY '') 1) {
    set -quiet = $true
    try { cd $dir } finally { set -quiet = $false }
    set -last = $pwd
  } else {
    cd $dir
  }
}

fn z {|@args| -jump [(-drives DIRHOP_Z_DRIVES 'h: c:')] [] $args }
fn y {|@args| -jump [(-drives DIRHOP_Y_DRIVES 'c:')] [/] $args }
