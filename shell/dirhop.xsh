# dirhop for xonsh: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.xonshrc:   source /usr/share/dirhop/dirhop.xsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of the two commands, read here (unset: z and y)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. xonsh expands * before a
# command sees it: quote it (z '*' src).


def _dirhop_define():
    import os
    import subprocess
    import sys

    from xonsh.built_ins import XSH
    from xonsh.tools import unthreadable

    def setting(name, default):
        value = XSH.env.get(name)
        return default if value is None else str(value)

    def jump(variable, default, args):
        """Runs z_subprg with the drive list and the arguments and changes to the directory it
        names with xonsh's cd, so that cd - and the directory stack follow. Returns z_subprg's
        exit code, or cd's."""
        drives = setting(variable, default).split()
        if not (setting("DIRHOP_DRIVE_H", "") or setting("HOME", "")):
            drives = [d for d in drives if not d.lower().startswith("h:")]
        env = XSH.env.detype()
        env.update(DIRHOP_OUTPUT="path", DIRHOP_MATCHES="first", DIRHOP_END_LINE="1")
        env["DIRHOP_DRIVE_H"] = env.get("DIRHOP_DRIVE_H") or env.get("HOME", "")
        env["DIRHOP_DRIVE_C"] = env.get("DIRHOP_DRIVE_C") or "/"
        program = setting("DIRHOP_Z_SUBPRG", "") or "z_subprg"
        # z_subprg is the only process; the path comes as bytes, its final / kept off.
        try:
            run = subprocess.run([program, *drives, *args], stdout=subprocess.PIPE, env=env)
        except OSError as e:
            print(f"dirhop: {program}: {e.strerror}", file=sys.stderr)
            return 127
        if run.returncode != 0:
            return run.returncode
        path = os.fsdecode(run.stdout[:-1] if run.stdout != b"/" else run.stdout)
        failed = XSH.aliases["cd"]([path])  # None, or what went wrong with its exit code last
        return failed[-1] if failed else 0

    @unthreadable
    def z(args):
        return jump("DIRHOP_Z_DRIVES", "h: c:", args)

    @unthreadable
    def y(args):
        return jump("DIRHOP_Y_DRIVES", "c:", args)

    XSH.aliases[setting("DIRHOP_Z_NAME", "") or "z"] = z
    XSH.aliases[setting("DIRHOP_Y_NAME", "") or "y"] = y


_dirhop_define()
del _dirhop_define
