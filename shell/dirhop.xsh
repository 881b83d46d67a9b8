# dirhop for xonsh: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.xonshrc:   source /usr/share/dirhop/dirhop.xsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a change of directory is not remembered (both read at each change)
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
#
# Every change of directory is remembered in the memory of z_subprg (man dirhop, MEMORY), for the
# jumps of the shells that search it, through on_chdir: one append, no process. z searches the
# memory too, and records its answer itself, with DIRHOP_MEMORY=1.


def _dirhop_define():
    import os
    import subprocess
    import sys

    import stat
    import time

    from xonsh.built_ins import XSH
    from xonsh.events import events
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

    # The directory this shell last recorded (the one it started in counts as recorded), whether
    # the hook has had z_subprg make the memory, and whether it leaves the change under way (a
    # search's answer that z_subprg records itself).
    state = {"last": os.getcwd(), "made": False, "quiet": False}

    def append(path):
        """Appends a visit of path to the memory, one write, where the shell may append itself: the
        file is a regular file, not a link, and the user's own. Returns False, having written
        nothing, where it may not (no file: None), or where the record could pass 4,000 bytes (a
        longer write could come in pieces, and another shell's record come between them). Opens
        nothing that blocks (a FIFO put in the file's place after the test)."""
        state_home = setting("XDG_STATE_HOME", "")
        if not state_home.startswith("/"):
            state_home = setting("HOME", "") + "/.local/state"
        memory = state_home + "/dirhop/memory"
        try:
            info = os.lstat(memory)
        except OSError:
            return None
        record = b"\0+1 %d " % int(time.time()) + os.fsencode(path) + b"\0"
        if not stat.S_ISREG(info.st_mode) or info.st_uid != os.geteuid() or len(record) > 4000:
            return False
        try:
            fd = os.open(memory, os.O_WRONLY | os.O_APPEND | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
        except OSError:
            return False
        try:
            if stat.S_ISREG(os.fstat(fd).st_mode):
                os.write(fd, record)
        except OSError:
            pass
        finally:
            os.close(fd)
        return True

    def hook(olddir, newdir, **_):
        """Remembers the directory entered when it is not the one this shell last recorded, unless
        DIRHOP_MEMORY=0 or DIRHOP_LEARN_CD=0, read each time. No process: only where the shell
        may append itself; where no file is there yet, z_subprg makes it, once in this shell; a
        link, a file of another user, a FIFO or a long path is not recorded. Never fails and
        prints nothing."""
        try:
            here = os.getcwd()
            if state["quiet"] or here == state["last"] or setting("DIRHOP_MEMORY", "") == "0" or \
                    setting("DIRHOP_LEARN_CD", "") == "0":
                return
            state["last"] = here
            if append(here) is None and not state["made"]:
                state["made"] = True
                subprocess.run([setting("DIRHOP_Z_SUBPRG", "") or "z_subprg", "--memory", "add", here],
                               env=XSH.env.detype(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        except Exception:  # noqa: BLE001 -- a hook of the prompt never fails
            pass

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
        answer = os.fsdecode(done.stdout[:-1] if done.stdout != b"/" else done.stdout)
        if setting("DIRHOP_MEMORY", "") != "1":
            return cd([answer])
        # z_subprg has recorded its answer: the hook leaves it.
        state["quiet"] = True
        try:
            return cd([answer])
        finally:
            state["quiet"] = False
            state["last"] = os.getcwd()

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

    # The hook, once however often this file is loaded: the one of an earlier load goes.
    for earlier in [h for h in events.on_chdir if getattr(h, "_dirhop", False)]:
        events.on_chdir.discard(earlier)
    hook._dirhop = True
    events.on_chdir(hook)

    define("z", z, "dz", "DIRHOP_Z_NAME")
    define("y", y, "dy", "DIRHOP_Y_NAME")


_dirhop_define()
del _dirhop_define
