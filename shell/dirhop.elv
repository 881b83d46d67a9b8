# dirhop for elvish: z and y change to the directory that z_subprg finds.
# A module: link or copy this file into the library folder (~/.config/elvish/lib/dirhop.elv),
# then in ~/.config/elvish/rc.elv:
#   use dirhop; var z~ = $dirhop:z~; var y~ = $dirhop:y~
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
# Drive H defaults to $E:HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. elvish passes * to a
# function as typed only when quoted: z '*' src.

use re
use str

# The words of the drive list in the environment variable $name, or of $default when unset.
fn -drives {|name default|
  var list = $default
  if (has-env $name) { set list = (get-env $name) }
  for word [(re:find '\S+' $list | each {|m| put $m[text] })] {
    if (or (not (str:has-prefix (str:to-lower $word) h:)) (has-env DIRHOP_DRIVE_H) (has-env HOME)) {
      put $word
    }
  }
}

# The value of the environment variable $name, or $default when it is unset or empty.
fn -env-or {|name default|
  if (and (has-env $name) (!=s (get-env $name) '')) { get-env $name } else { put $default }
}

# Runs z_subprg with the drive list and the arguments, and changes to the directory it names.
# A failed search raises z_subprg's exit as an exception; the directory stays.
fn -jump {|drives @args|
  var home = (-env-or HOME '')
  tmp E:DIRHOP_DRIVE_H = (-env-or DIRHOP_DRIVE_H $home)
  tmp E:DIRHOP_DRIVE_C = (-env-or DIRHOP_DRIVE_C /)
  tmp E:DIRHOP_OUTPUT = path
  tmp E:DIRHOP_MATCHES = first
  tmp E:DIRHOP_END_LINE = 1
  # z_subprg is the only process; slurp keeps every byte, and the final / keeps a line feed
  # at the end of a name.
  var out = ((external (-env-or DIRHOP_Z_SUBPRG z_subprg)) $@drives $@args | slurp)
  if (==s $out /) { cd / } else { cd (str:trim-suffix $out /) }
}

fn z {|@args| -jump [(-drives DIRHOP_Z_DRIVES 'h: c:')] $@args }
fn y {|@args| -jump [(-drives DIRHOP_Y_DRIVES 'c:')] $@args }
