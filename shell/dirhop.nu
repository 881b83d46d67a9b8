# dirhop for nushell: defines z and y, which change to the directory that z_subprg finds, zi and
# yi, which let you choose among every match, and their completion.
# Load it from config.nu:   source /usr/share/dirhop/dirhop.nu
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
#   DIRHOP_FZF_OPTS  options of its own for fzf, after those of zi
# z alone changes to the home directory, y alone to /; z - to the previous directory; one
# argument that is ".", ".." or holds a "/" and names a directory is changed to with cd. Every
# other command line is a search. Other names: an alias (alias j = z). A failed search leaves the
# directory and fails as the program does (LAST_EXIT_CODE is its exit code; a script stops);
# nothing picked in zi fails with exit code 1.

# The program to run.
def "dirhop prog" []: nothing -> string {
    let prog = ($env.DIRHOP_Z_SUBPRG? | default "")
    if ($prog | is-empty) { "z_subprg" } else { $prog }
}

# The drive arguments in the variable $name, $default when it is unset.
def "dirhop drives" [name: string, default: string]: nothing -> list<string> {
    $env | get -o $name | default $default | split row -r '\s+' | where {|w| $w != "" }
}

# DIRHOP_MEMORY as the program gets it: 1 unless the user set it.
def "dirhop memory" []: nothing -> string {
    let memory = ($env.DIRHOP_MEMORY? | default "")
    if ($memory | is-empty) { "1" } else { $memory }
}

# Remembers a visit of the current directory in the memory of z_subprg (man dirhop, FILES), unless
# DIRHOP_MEMORY=0: appended by nushell itself where the file is there, else by z_subprg, which
# makes it.
def "dirhop remember" [] {
    if (dirhop memory) == "0" { return }
    let state = ($env.XDG_STATE_HOME? | default "")
    let state = (if ($state | str starts-with "/") { $state } else { $"($env.HOME? | default '')/.local/state" })
    let file = $"($state)/dirhop/memory"
    if ($file | path type) == "file" {
        try { $"\u{0}+1 (date now | format date '%s') ($env.PWD)\u{0}" | save --append --raw $file }
    } else {
        try { ^(dirhop prog) --memory add $env.PWD e>| ignore }
    }
}

# Runs the program with every match or the first one, the drive list and the arguments, and
# gives its standard output; the messages reach the screen. A failure of the program is the
# command's failure.
def "dirhop run" [matches: string, drives: list<string>, args: list<string>] {
    let prog = (dirhop prog)
    with-env {
        DIRHOP_OUTPUT: path, DIRHOP_MATCHES: $matches, DIRHOP_END_LINE: "1",
        DIRHOP_GLOBSTAR: "1", DIRHOP_INTERACTIVE: "1", DIRHOP_MEMORY: (dirhop memory)
    } { ^$prog ...$drives ...$args }
}

# Fails with exit status 1.
def "dirhop fail" [] {
    error make --unspanned { msg: "dirhop: nothing was picked" }
}

# A path that is no text cannot be a directory of nushell: the directory stays.
def "dirhop text" [out: any]: nothing -> string {
    if ($out | describe) == "binary" {
        print -e "dirhop: the shell cannot hold every byte of the name; the directory stays"
        error make --unspanned { msg: "dirhop: the name is no text" }
    }
    $out
}

# The forms that name a place rather than a search: none, "-", "--help", or one argument that
# is ".", ".." or holds a "/" and names a directory. Gives where to go (or "--help"), or null
# for a search.
def "dirhop reflex" [empty: string, args: list<string>]: nothing -> any {
    match ($args | length) {
        0 => $empty,
        1 => {
            let a = $args.0
            if $a == "-" or $a == "--help" {
                $a
            } else if ($a in ["." ".."] or ($a | str contains "/")) and (($a | path expand | path type) == "dir") {
                $a | path expand -n
            } else {
                null
            }
        }
        _ => null
    }
}

# The jump: the reflexes, or a search whose path changes the directory with nushell's cd.
def --env "dirhop jump" [drives: list<string>, empty: string, args: list<string>] {
    let place = (dirhop reflex $empty $args)
    if $place == "--help" {
        ^(dirhop prog) --help
    } else if $place != null {
        cd $place
        if ($args | length) == 1 { dirhop remember }
    } else {
        # The path ends with "/", and cd trims blanks at the end of a path: "." after it keeps
        # a line feed at the end of a name.
        cd ((dirhop text (dirhop run first $drives $args)) + ".")
    }
}

# Gives the entry of $list that the user picks from a numbered menu, or null.
def "dirhop menu" [list: list<string>]: nothing -> any {
    $list | enumerate | each {|e|
        let shown = ($e.item | str replace -a -r '[\x00-\x1f\x7f]' '?')
        print -e $"(($e.index + 1) | fill -a r -w 3)  ($shown)"
    } | ignore
    let answer = (try { input "number (Enter: 1)? " } catch { null })
    if $answer == null { return null }
    let answer = (if ($answer | is-empty) { "1" } else { $answer })
    if not ($answer =~ '^[0-9]+$') { return null }
    let n = ($answer | into int)
    if $n < 1 or $n > ($list | length) { null } else { $list | get ($n - 1) }
}

# Gives the entry of $list that the user picks through fzf ($fzf), or null. fzf gets
# "number<TAB>path" and shows the path: the number it gives back names the entry, and the
# preview takes the path from the line as data.
def "dirhop fzf" [fzf: string, list: list<string>]: nothing -> any {
    let opts = $"($env.FZF_DEFAULT_OPTS? | default '') --preview='p={}; exec ls -A -- \"${p#*[[:blank:]]}\"' ($env.DIRHOP_FZF_OPTS? | default '')"
    let picked = (with-env { SHELL: /bin/sh, FZF_DEFAULT_OPTS: $opts } {
        $list | enumerate | each {|e| $"($e.index)\t($e.item)\u{0}" } | str join
        | ^$fzf --read0 --print0 --select-1 --exit-0 "--delimiter=\t" "--with-nth=2.."
        | complete
    })
    let line = ($picked.stdout | into string | split row "\t" | first)
    if not ($line =~ '^[0-9]+$') { return null }
    let n = ($line | into int)
    if $n >= ($list | length) { null } else { $list | get $n }
}

# The chooser: every match, searched to the end before fzf or the menu opens.
def --env "dirhop choose" [drives: list<string>, args: list<string>] {
    if $args == ["--help"] { ^(dirhop prog) --help; return }
    let out = (dirhop text (dirhop run all $drives $args))
    let list = ($out | split row (char -u "0000") | where {|p| $p != "" })
    if ($list | is-empty) { dirhop fail }
    let fzf = ($env.DIRHOP_FZF? | default "fzf")
    let dir = if ($fzf | is-empty) or ($env.DIRHOP_FZF? == null and (which fzf | is-empty)) {
        dirhop menu $list
    } else if (which $fzf | where type == external | is-not-empty) {
        dirhop fzf $fzf $list
    } else {
        print -e $"dirhop: DIRHOP_FZF=($fzf) is not a program that can run"
        dirhop fail
    }
    if $dir == null { dirhop fail }
    cd ($dir + "/.")
    dirhop remember
}

# Completion: the last components of every match of the words up to the cursor, in search
# order, each name once, at most 100, each described by its parent directory (~ for the home
# directory). A first word that starts a relative search keeps its ".". Nothing for a drive
# argument.
def "dirhop complete" [variable: string, default: string, context: string] {
    let words = ($context | split row -r '\s+' | skip 1 | each {|w| $w | str trim -c '"' | str trim -c "'" })
    let words = (if ($context =~ '\s$') { $words | append "" } else { $words })
    if ($words | is-empty) or ($words | last) =~ '^.:' { return [] }
    let out = (try {
        with-env { DIRHOP_QUIET: "1" } { dirhop run all (dirhop drives $variable $default) $words } | complete
    } catch { { stdout: "" } })
    if ($out.stdout | describe) == "binary" { return [] }
    let dot = (if ($words | length) == 1 and ($words.0 | str starts-with ".") { "." } else { "" })
    let home = ($env.HOME? | default "")
    let found = ($out.stdout | split row (char -u "0000") | where {|p| $p != "" and not ($p | str ends-with "/") })
    let rows = ($found | each {|p|
        let parent = ($p | path dirname)
        let shown = (if $home != "" and ($parent == $home or ($parent | str starts-with $"($home)/")) {
            "~" + ($parent | str substring ($home | str length)..)
        } else { $parent })
        { value: ($dot + ($p | path basename)), description: $shown }
    } | uniq-by value | first 100)
    { options: { sort: false, case_sensitive: false, completion_algorithm: substring }, completions: $rows }
}
def "dirhop complete z" [context: string] { dirhop complete DIRHOP_Z_DRIVES "h: c:" $context }
def "dirhop complete y" [context: string] { dirhop complete DIRHOP_Y_DRIVES "c:" $context }

# Changes to the directory that the abbreviations name: home directory first, then /.
def --env --wrapped z [...args: string@"dirhop complete z"] {
    dirhop jump (dirhop drives DIRHOP_Z_DRIVES "h: c:") "~" $args
}
# Changes to the directory that the abbreviations name, searched from /.
def --env --wrapped y [...args: string@"dirhop complete y"] {
    dirhop jump (dirhop drives DIRHOP_Y_DRIVES "c:") "/" $args
}
# Lets you choose among the directories that the abbreviations name (as z).
def --env --wrapped zi [...args: string@"dirhop complete z"] {
    dirhop choose (dirhop drives DIRHOP_Z_DRIVES "h: c:") $args
}
# Lets you choose among the directories that the abbreviations name (as y).
def --env --wrapped yi [...args: string@"dirhop complete y"] {
    dirhop choose (dirhop drives DIRHOP_Y_DRIVES "c:") $args
}
