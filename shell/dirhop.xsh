# dirhop for xonsh: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.xonshrc:   source /usr/share/dirhop/dirhop.xsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of the two commands, read here (unset: z and y, or
#                    dz and dy where z or y is already another tool's alias, said once)
# z_subprg runs with DIRHOP_INTERACTIVE=1: drive H is the home directory and drive C is / unless
# DIRHOP_DRIVE_H or DIRHOP_DRIVE_C is set, and h: is passed over without a home directory; and
# with DIRHOP_GLOBSTAR=1: an argument ** spans levels. xonsh expands * before a command sees it:
# quote it (z '*' src, z proj '**' src).
#
# z alone goes to the home directory (y alone to /), z - to the previous directory, and one
# argument that is ., .. or a path with a / (z ../lib, z /etc, z ~/src) to that directory when it
# exists, all with xonsh's own cd; z --help shows z_subprg's help. Anything else searches.


def _dirhop_define():
    import os
    import subprocess
    import sys

    from xonsh.built_ins import XSH
    from xonsh.tools import unthreadable

    def setting(name, default):
        value = XSH.env.get(name)
        return default if value is None else str(value)

    def cd(args):
        """Runs xonsh's cd, so that cd - and the directory stack follow; returns its code."""
        failed = XSH.aliases["cd"](args)  # None, or what went wrong with its exit code last
        return failed[-1] if failed else 0

    def run(program, args, **kwargs):
        """Runs the program; its CompletedProcess, or None with a message when it cannot run."""
        try:
            return subprocess.run([program, *args], env=XSH.env.detype(), **kwargs)
        except OSError as e:
            print(f"dirhop: {program}: {e.strerror}", file=sys.stderr)
            return None

    def jump(variable, default, bare, args):
        """Changes to the directory that the arguments name without a search, or else to the one
        z_subprg finds from the drive list and the arguments. Returns z_subprg's exit code, or
        cd's."""
        program = setting("DIRHOP_Z_SUBPRG", "") or "z_subprg"
        if not args:
            return cd(bare)
        if args == ["-"]:
            return cd(args)
        if args == ["--help"]:
            done = run(program, args)
            return 127 if done is None else done.returncode
        if len(args) == 1 and (args[0] in (".", "..") or "/" in args[0]) and os.path.isdir(args[0]):
            # Relative as ./: xonsh's cd would read a leading ~ as the home directory.
            return cd([args[0] if args[0].startswith("/") else "./" + args[0]])
        env = dict(DIRHOP_OUTPUT="path", DIRHOP_MATCHES="first", DIRHOP_END_LINE="1",
                   DIRHOP_GLOBSTAR="1", DIRHOP_INTERACTIVE="1")
        # z_subprg is the only process; the path comes as bytes, its final / kept off.
        with XSH.env.swap(env):
            done = run(program, [*setting(variable, default).split(), *args], stdout=subprocess.PIPE)
        if done is None:
            return 127
        if done.returncode != 0:
            return done.returncode
        return cd([os.fsdecode(done.stdout[:-1] if done.stdout != b"/" else done.stdout)])

    @unthreadable
    def z(args):
        return jump("DIRHOP_Z_DRIVES", "h: c:", [], args)

    @unthreadable
    def y(args):
        return jump("DIRHOP_Y_DRIVES", "c:", ["/"], args)

    def foreign(name):
        """Whether the command name is another tool's alias: one that this file did not define."""
        alias = XSH.aliases.get(name)
        return alias is not None and not getattr(alias, "_dirhop", False) and \
            not getattr(getattr(alias, "func", None), "_dirhop", False)

    def define(name, function, other, setting_name):
        """Defines the command name, unless the user did not choose it and it is already another
        tool's: that tool keeps it, and the command is other, said once on standard error (not
        again when an earlier load defined other); other taken too, none is defined."""
        function._dirhop = True
        chosen = setting(setting_name, "")
        if not chosen and foreign(name):
            if foreign(other):
                print(f"dirhop: {name} and {other} are commands of other tools, which keep them; "
                      f"set {setting_name} to name the {name} of dirhop", file=sys.stderr)
                return
            if other not in XSH.aliases:
                print(f"dirhop: {name} stays the command of another tool; dirhop defines its {name} "
                      f"as {other} ({setting_name} names it)", file=sys.stderr)
            name = other
        XSH.aliases[chosen or name] = function

    define("z", z, "dz", "DIRHOP_Z_NAME")
    define("y", y, "dy", "DIRHOP_Y_NAME")


_dirhop_define()
del _dirhop_define
