# dirhop for tcsh: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.tcshrc:   source /usr/share/dirhop/dirhop.tcsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of the two commands (unset: z and y, or dz and dy
#                    where z or y is already another tool's alias, said once)
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a change of directory is not remembered (both read at each change)
# tcsh reads the others when the file is loaded. z_subprg runs with DIRHOP_INTERACTIVE=1, so it takes
# drive H as the home directory and drive C as / unless DIRHOP_DRIVE_H or DIRHOP_DRIVE_C is set.
#
# z alone goes home (y alone to /), z - to the previous directory, and one argument that is .,
# .., or a path with a / (~ and ~/ expanded here) to that directory when it exists; z --help
# shows z_subprg's help on the screen. Anything else is a search.
#
# tcsh has no functions: z and y are aliases of one command, cd, so that &&, || and the rest
# keep their meaning. Its argument is the path that a backquote in double quotes prints. The
# calling shell expands the variables in the backquote first, so the backquote holds none: it
# runs the alias _dirhop_z (or _dirhop_y), whose variables the backquote's own shell expands and
# forgets with it. That alias replaces its shell with printf, which prints the path of a case
# above byte for byte (tcsh's echo would re-encode a byte that is not UTF-8), or with z_subprg. The arguments reach it quoted (:q), so * needs no quotes, and every comparison puts
# an x before them, so that no name reads as an operator. A line feed in a name splits the
# backquote's output into two words, and cd refuses them; a failed search leaves cd an empty
# name, which it refuses too. Either way the directory stays.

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
else
    # z already another tool's alias: that tool keeps it, and the command is dz, said once on
    # standard error (not again when an earlier load defined dz); dz taken too, none is defined.
    set _dirhop_a = "`alias z`" _dirhop_b = "`alias dz`"
    if ("x$_dirhop_a" != x && "x$_dirhop_a" !~ *_dirhop_z*) then
        set _dirhop_names[1] = dz
        if ("x$_dirhop_b" != x && "x$_dirhop_b" !~ *_dirhop_z*) then
            set _dirhop_names[1] = ""
            echo "dirhop: z and dz are commands of other tools, which keep them; set DIRHOP_Z_NAME to name the z of dirhop" >>! /dev/stderr
        else if ("x$_dirhop_b" == x) then
            echo "dirhop: z stays the command of another tool; dirhop defines its z as dz (DIRHOP_Z_NAME names it)" >>! /dev/stderr
        endif
    endif
endif
if ($?DIRHOP_Y_NAME) then
    set _dirhop_names[2] = $DIRHOP_Y_NAME:q
else
    set _dirhop_a = "`alias y`" _dirhop_b = "`alias dy`"
    if ("x$_dirhop_a" != x && "x$_dirhop_a" !~ *_dirhop_y*) then
        set _dirhop_names[2] = dy
        if ("x$_dirhop_b" != x && "x$_dirhop_b" !~ *_dirhop_y*) then
            set _dirhop_names[2] = ""
            echo "dirhop: y and dy are commands of other tools, which keep them; set DIRHOP_Y_NAME to name the y of dirhop" >>! /dev/stderr
        else if ("x$_dirhop_b" == x) then
            echo "dirhop: y stays the command of another tool; dirhop defines its y as dy (DIRHOP_Y_NAME names it)" >>! /dev/stderr
        endif
    endif
endif

# The body of _dirhop_z and _dirhop_y, after argv and the path that no argument leads to (_t):
# _r is set when the path _t needs no search; _q is the argument with ~ expanded, _p that with ./
# in front of a relative path, so that cdpath cannot redirect it.
set _dirhop_run = 'setenv DIRHOP_OUTPUT path; setenv DIRHOP_MATCHES first; setenv DIRHOP_END_LINE 1; setenv DIRHOP_GLOBSTAR 1; setenv DIRHOP_INTERACTIVE 1; set _n = $#argv _a = "$argv" _r = 0 _h = 0; if ($_n == 0) set _r = 1; if ($_n == 1 && "x$_a" == x-) set _r = 1 _t = "$owd"; if ($_n == 1 && "x$_a" == x--help) set _h = 1 _r = 1 _t = .; set _q = "$_a"; if ("x$_a" == x~ || "x$_a" =~ x~/*) set _q = "$home${_a:s/~//}"; set _p = "$_q"; if ("x$_q" !~ x/* && "x$_q" != x. && "x$_q" != x.. && "x$_q" !~ x./* && "x$_q" !~ x../*) set _p = "./$_q"; if ($_n == 1 && ("x$_q" == x. || "x$_q" == x.. || "x$_q" =~ x*/*)) if (-d "$_p") set _r = 1 _t = "$_p"; if ($_h) '"'$_dirhop_prog'"' --help >>! /dev/stderr; if ($_r) exec printf %s "$_t"; if (! $_r) exec '"'$_dirhop_prog'"
alias _dirhop_z 'set argv = (\!*) _t = "$home";'"$_dirhop_run:q $_dirhop_z:q "'$argv:q'
alias _dirhop_y 'set argv = (\!*) _t = /;'"$_dirhop_run:q $_dirhop_y:q "'$argv:q'
if ("x$_dirhop_names[1]" != x) alias $_dirhop_names[1]:q 'cd "`set noglob; _dirhop_z \!*:q`"'
if ("x$_dirhop_names[2]" != x) alias $_dirhop_names[2]:q 'cd "`set noglob; _dirhop_y \!*:q`"'
# The hook, in cwdcmd after what the user has there (once, however often this file is loaded):
# remembers the current directory in the memory of z_subprg (man dirhop, FILES) when it is not the
# one this shell last recorded, unless DIRHOP_MEMORY=0 or DIRHOP_LEARN_CD=0, read each time (eval
# reads a variable only when it is set). No process: one builtin echo appends the record, only
# where the shell may append itself (a regular file, not a link, the user's own); where no file
# is there yet, z_subprg makes it, once in this shell; a link, a file of another user, a FIFO, a
# path of more than 992 characters or one that holds a \ (which echo would read as an escape) is
# not recorded. A one-line if opens its command's redirection whatever the condition: each
# writes to /dev/null unless the file may be written. The time is that of the file "clock" beside
# the memory, emptied just before (tcsh has no clock of its own), or none where that file is not
# the user's own (the program then takes the time the memory last changed). tcsh cannot tell a
# jump's cd from another: with DIRHOP_MEMORY=1, where z_subprg records its answer too, a jump
# counts twice.
if (! $?_dirhop_last) set _dirhop_last = "$cwd"
if (! $?_dirhop_made) set _dirhop_made = 0
alias _dirhop_hook_1 'set _dirhop_m = x _dirhop_c = x _dirhop_x = "" _dirhop_s = "$home/.local/state" _dirhop_t = "" _dirhop_w = 1; if ($?DIRHOP_MEMORY) eval set _dirhop_m = x\$DIRHOP_MEMORY:q; if ($?DIRHOP_LEARN_CD) eval set _dirhop_c = x\$DIRHOP_LEARN_CD:q; if ($?XDG_STATE_HOME) eval set _dirhop_x = \$XDG_STATE_HOME:q; if ("x$_dirhop_x" =~ x/*) set _dirhop_s = "$_dirhop_x"; set _dirhop_f = "$_dirhop_s/dirhop/memory" _dirhop_k = "$_dirhop_s/dirhop/clock"; if ("x$cwd" == "x$_dirhop_last" || "$_dirhop_m" == x0 || "$_dirhop_c" == x0) set _dirhop_w = 0'
alias _dirhop_hook_2 'if ($_dirhop_w) set _dirhop_last = "$cwd"; if ($_dirhop_w && ! -e "$_dirhop_f" && ! -l "$_dirhop_f" && $_dirhop_made == 0) set _dirhop_made = 1; if ($_dirhop_made == 1) "'$_dirhop_prog'" --memory add "$cwd" >& /dev/null; if ($_dirhop_made == 1) set _dirhop_made = 2 _dirhop_w = 0; if (! -f "$_dirhop_f" || -l "$_dirhop_f" || ! -o "$_dirhop_f" || $%cwd > 992 || "x$cwd" =~ *\\*) set _dirhop_w = 0'
alias _dirhop_hook_3 'if ($_dirhop_w && -f "$_dirhop_k" && ! -l "$_dirhop_k" && -o "$_dirhop_k") set _dirhop_t = 0; if ($_dirhop_w && ! -e "$_dirhop_k" && ! -l "$_dirhop_k") set _dirhop_t = 0; set _dirhop_o = /dev/null; if ("x$_dirhop_t" == x0) set _dirhop_o = "$_dirhop_k"; echo -n >! "$_dirhop_o"; if ("x$_dirhop_t" == x0) @ _dirhop_t = -M "$_dirhop_k"; set _dirhop_o = /dev/null _dirhop_e = bsd; if ($_dirhop_w) set _dirhop_o = "$_dirhop_f"; if ($?echo_style) set _dirhop_e = "$echo_style"; set echo_style = both; echo -n "\0+1 $_dirhop_t $cwd\0" >> "$_dirhop_o"; set echo_style = "$_dirhop_e"; unset _dirhop_m _dirhop_c _dirhop_s _dirhop_x _dirhop_f _dirhop_k _dirhop_t _dirhop_w _dirhop_e _dirhop_o'
alias _dirhop_hook '_dirhop_hook_1; _dirhop_hook_2; _dirhop_hook_3'
set _dirhop_a = "`alias cwdcmd`"
if ("x$_dirhop_a" == x) then
    alias cwdcmd _dirhop_hook
else if ("x$_dirhop_a" !~ *_dirhop_hook*) then
    alias cwdcmd "$_dirhop_a; _dirhop_hook"
endif
unset _dirhop_z _dirhop_y _dirhop_prog _dirhop_names _dirhop_run _dirhop_a _dirhop_b
