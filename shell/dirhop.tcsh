# dirhop for tcsh: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.tcshrc:   source /usr/share/dirhop/dirhop.tcsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of the two commands
# tcsh reads these when the file is loaded. Drive H defaults to the home directory (~) and drive
# C to / for the call only, unless DIRHOP_DRIVE_H or DIRHOP_DRIVE_C is set.
#
# tcsh has no functions: z and y are aliases of one command, cd, so that &&, || and the rest
# keep their meaning. Its argument is the path that z_subprg prints, read by a backquote in
# double quotes; the settings live only in the backquote's own shell, which the program then
# replaces. The calling shell expands the variables in the backquote first, so the backquote
# names only those that always exist ($?NAME). The arguments reach z_subprg quoted (:q), so *
# needs no quotes. A line feed in a name splits the backquote's output into two words, and cd
# refuses them; a failed search leaves cd an empty name, which it refuses too. Either way the
# directory stays.

set _dirhop_z = (h: c:)
if ($?DIRHOP_Z_DRIVES) then
    set _dirhop_z = ($DIRHOP_Z_DRIVES)
endif
set _dirhop_y = (c:)
if ($?DIRHOP_Y_DRIVES) then
    set _dirhop_y = ($DIRHOP_Y_DRIVES)
endif
set _dirhop_prog = z_subprg
if ($?DIRHOP_Z_SUBPRG) then
    set _dirhop_prog = $DIRHOP_Z_SUBPRG:q
endif
set _dirhop_names = (z y)
if ($?DIRHOP_Z_NAME) then
    set _dirhop_names[1] = $DIRHOP_Z_NAME:q
endif
if ($?DIRHOP_Y_NAME) then
    set _dirhop_names[2] = $DIRHOP_Y_NAME:q
endif

# What runs in the backquote, up to the drive list and the arguments.
set _dirhop_run = 'cd "`if (! $?DIRHOP_DRIVE_H) setenv DIRHOP_DRIVE_H ~; if (! $?DIRHOP_DRIVE_C) setenv DIRHOP_DRIVE_C /; setenv DIRHOP_OUTPUT path; setenv DIRHOP_MATCHES first; setenv DIRHOP_END_LINE 1; set noglob; exec '"'$_dirhop_prog'"
alias $_dirhop_names[1]:q "$_dirhop_run:q $_dirhop_z:q "'\!*:q`"'
alias $_dirhop_names[2]:q "$_dirhop_run:q $_dirhop_y:q "'\!*:q`"'
unset _dirhop_z _dirhop_y _dirhop_prog _dirhop_names _dirhop_run
