#!/usr/bin/env python3
"""Builds the benchmark trees under a scratch directory, the same trees for the same seed.

  home/   a home-like tree of about 20,000 directories with everyday names, hidden folders, files,
          a few links to directories and some chains more than 12 levels deep
  worst/  four levels where every name at levels 1-3 holds the abbreviations "a", "e", "i" and no
          name at level 4 holds "zq": a search for `a e i zq` spends its whole budget
  big/    one directory holding 100,000 subdirectories, one of them (t) with a subdirectory deep

Usage: gen_trees.py SCRATCH [SEED]. A tree already built for the same seed is kept.
"""
import os
import random
import sys

VERSION = 2

WORDS = """alpha apple archive assets atlas audio backup beta billing blog board books budget build
cache calendar camera cards chapter chart client cloud code color config contracts course data
design desktop devices diary docs draft drivers editor email engine events export family finance
fonts forms game garden graphics guide health history holiday house images import inbox invoices
journal kernel kitchen labs letters library lists logs maps market media meetings memo mobile
models music network notes office old orders paper papers personal photos plans player plugins
portal print private project public queue radio recipes records reports research resume review
samples scans school scripts server settings share shop slides sound source sports storage
studio styles summer tasks taxes team templates temp test theme tools travel tutorials upload
video vendor wallet web wiki winter work notes-old misc stuff""".split()

ARTISTS = """The Lumineers|Arcade Fire|Bonobo|Daft Punk|Nina Simone|Miles Davis|Radiohead|Portishead
|Massive Attack|Bjork|Air|Moby|Caribou|Four Tet|Khruangbin|Beach House|Fleet Foxes|Sufjan Stevens
|Bon Iver|Mogwai|Sigur Ros|Tame Impala|Jamie xx|Burial|Boards of Canada|Aphex Twin|Nick Drake
|Leonard Cohen|Patti Smith|Talking Heads|Kraftwerk|Can|Neu|Stereolab|Broadcast|Low|Slowdive
|Cocteau Twins|Yo La Tengo|Pavement|Wilco|The National|Interpol|Beirut|Grizzly Bear|Animal Collective
|Deerhunter|Grouper|Julia Holter|Weyes Blood|Big Thief|Adrianne Lenker|Alvvays|Phoebe Bridgers
|Mitski|Japanese Breakfast|Snail Mail|Soccer Mommy|Angel Olsen|Sharon Van Etten|Cat Power
|PJ Harvey|Kate Bush|Joni Mitchell|Carole King|Fleetwood Mac|Steely Dan|Bill Evans|John Coltrane
|Thelonious Monk|Charles Mingus|Herbie Hancock|Chick Corea|Pat Metheny|Keith Jarrett|Esbjorn Svensson
|Brad Mehldau|Avishai Cohen|Tigran Hamasyan|GoGo Penguin|Portico Quartet|Nils Frahm|Olafur Arnalds
|Max Richter|Johann Johannsson|Hildur Gudnadottir|Arvo Part|Philip Glass|Steve Reich|Terry Riley""".replace("\n", "").split("|")

NPM = """react react-dom lodash express chalk commander debug ms semver uuid yargs minimist glob
rimraf mkdirp tslib typescript webpack babel-core babel-loader eslint prettier jest mocha chai
sinon axios moment dayjs rxjs zone.js core-js regenerator-runtime inherits safe-buffer
readable-stream string_decoder util-deprecate isarray once wrappy inflight fs.realpath
path-is-absolute minimatch brace-expansion balanced-match concat-map supports-color has-flag
color-convert color-name ansi-styles escape-string-regexp js-tokens loose-envify object-assign
prop-types scheduler source-map buffer-from source-map-support acorn acorn-walk terser
postcss autoprefixer browserslist caniuse-lite electron-to-chromium node-releases picocolors
nanoid fast-glob micromatch braces fill-range to-regex-range is-number picomatch glob-parent
is-glob is-extglob merge2 queue-microtask run-parallel reusify fastq""".split()

PKGS = """net http crypto json yaml toml log cli config sync errors testing sql cache
queue grpc proto metrics trace retry pool auth token session router mux middleware""".split()

MONTHS = ["01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"]
EVENTS = ["birthday", "beach", "hike", "wedding", "trip", "garden", "snow", "concert", "picnic",
          "school", "visit", "party", "museum", "zoo", "camping", "harbour"]


class Builder:
    def __init__(self, root, rng):
        self.root = root
        self.rng = rng
        self.dirs = 0

    def d(self, *parts):
        path = os.path.join(self.root, *parts)
        os.makedirs(path, exist_ok=True)
        self.dirs += 1
        return parts

    def f(self, *parts):
        with open(os.path.join(self.root, *parts), "w") as fh:
            fh.write("x\n")

    def files(self, parts, names):
        for n in names:
            self.f(*parts, n)

    def link(self, target, *parts):
        os.symlink(target, os.path.join(self.root, *parts))


def word(rng):
    return rng.choice(WORDS)


def build_home(root, rng):
    b = Builder(root, rng)
    b.d()
    # Documents
    b.d("Documents")
    for year in range(2012, 2025):
        b.d("Documents", "Taxes", str(year))
        b.files(("Documents", "Taxes", str(year)), ["return.pdf", "receipts.zip"])
        for m in MONTHS:
            b.d("Documents", "Receipts", str(year), m)
    for i in range(60):
        proj = "%s-%s" % (word(rng), word(rng))
        for sub in ("drafts", "final", "archive", "meetings"):
            b.d("Documents", "Work", proj, sub)
        b.files(("Documents", "Work", proj), ["notes.txt", "plan.odt"])
    for sub in ("Invoices", "Letters", "Manuals", "Contracts", "Insurance", "Medical", "School"):
        for i in range(rng.randint(3, 15)):
            b.d("Documents", sub, "%s %d" % (word(rng), 2010 + i))
    # Downloads: extracted archives
    for i in range(120):
        name = "%s-%s-%d.%d.%d" % (word(rng), word(rng), rng.randint(0, 9), rng.randint(0, 30),
                                   rng.randint(0, 9))
        b.d("Downloads", name)
        for sub in rng.sample(["bin", "lib", "share", "doc", "include", "examples", "src"], 3):
            b.d("Downloads", name, sub)
        b.files(("Downloads",), ["%s.tar.gz" % name])
    # Music: artist / album / (disc)
    for artist in ARTISTS:
        for i in range(rng.randint(2, 7)):
            album = "%d - %s %s" % (rng.randint(1965, 2024), word(rng).title(), word(rng).title())
            b.d("Music", artist, album)
            if rng.random() < 0.2:
                b.d("Music", artist, album, "CD1")
                b.d("Music", artist, album, "CD2")
            b.files(("Music", artist, album), ["01 track.flac", "cover.jpg"])
    # Pictures: year / date event
    for year in range(2010, 2025):
        for i in range(rng.randint(25, 45)):
            event = "%d-%s-%02d %s" % (year, rng.choice(MONTHS), rng.randint(1, 28), rng.choice(EVENTS))
            b.d("Pictures", str(year), event)
            if rng.random() < 0.15:
                b.d("Pictures", str(year), event, "raw")
    b.d("Pictures", "Screenshots")
    b.d("Pictures", "Wallpapers")
    for i in range(40):
        b.d("Videos", "%s %s" % (word(rng).title(), word(rng)))
    b.d("Desktop")
    b.d("Public")
    b.d("Templates")
    # projects: web apps with dependency folders, libraries, a deep Java project
    for i in range(24):
        name = "%s-%s" % (word(rng), rng.choice(["app", "web", "site", "api", "ui", "kit"]))
        base = ("projects", name)
        for sub in ("src/components", "src/pages", "src/utils", "public/img", "tests/unit", "docs"):
            b.d(*base, *sub.split("/"))
        b.files(base, ["package.json", "README.md"])
        for pkg in rng.sample(NPM, rng.randint(25, 60)):
            for sub in rng.sample(["lib", "dist", "src", "test", "types", "esm", "cjs"], rng.randint(1, 4)):
                b.d(*base, "node_modules", pkg, sub)
        for h in range(rng.randint(20, 60)):
            b.d(*base, ".git", "objects", "%02x" % rng.randint(0, 255))
        b.d(*base, ".git", "refs", "heads")
    for i in range(16):
        name = "%s%s" % (rng.choice(["lib", "go-", "py", "rs-", ""]), word(rng))
        base = ("projects", name)
        for pkg in rng.sample(PKGS, rng.randint(4, 10)):
            b.d(*base, "internal", pkg)
            b.d(*base, "pkg", pkg, "testdata")
        b.d(*base, "cmd", name)
        b.d(*base, "docs")
        b.files(base, ["Makefile", "README.md"])
    # Chains of 13 to 16 levels: Java sources and nested archives.
    for app in ("orders", "billing", "gateway", "inventory"):
        chain = ["projects", "shop-" + app, "src", "main", "java", "com", "example", "shop", app,
                 "service", "impl", "internal", "util", "helpers"]
        b.d(*chain)
        for extra in ("model", "dto", "config", "web", "repo"):
            b.d(*chain[:9], extra, "v1")
        b.d(*chain[:4], "resources", "templates", "mail")
        b.d(*chain[:3], "test", "java", "com", "example", "shop", app, "service")
    deep = ["Documents", "Archive"] + ["%s %d" % (w, 2000 + i) for i, w in
                                       enumerate(["backup", "old", "laptop", "home", "data", "misc",
                                                  "keep", "photos", "more", "final", "really", "last"])]
    b.d(*deep)
    # Hidden folders: listed, never candidates.
    for app in ("gtk-3.0", "fontconfig", "pulse", "autostart", "Code", "nvim", "git", "htop"):
        b.d(".config", app)
    for i in range(300):
        b.d(".cache", "thumbnails", "%02x%02x" % (rng.randint(0, 255), rng.randint(0, 255)))
    for pkg in rng.sample(NPM, 40):
        b.d(".local", "share", "pkgs", pkg, "lib")
    # Go module cache: many directories with versioned names.
    for i in range(120):
        mod = "%s%s@v%d.%d.%d" % (rng.choice(PKGS), rng.choice(["", "x", "kit", "lib"]), rng.randint(0, 3),
                                  rng.randint(0, 20), rng.randint(0, 9))
        for sub in rng.sample(PKGS, rng.randint(3, 8)):
            b.d("go", "pkg", "mod", "example.org", rng.choice(["acme", "lab", "corp"]), mod, sub)
    # Fill up to about 20,000 with a mail archive: year / month / folder.
    n = 0
    while b.dirs < 19800:
        folder = "%s %s" % (word(rng).title(), word(rng))
        b.d("Mail", str(2005 + n % 20), rng.choice(MONTHS), folder)
        n += 1
    # Links to directories: the listing looks each one up.
    b.link("Documents/Work", "work")
    b.link("projects", "code")
    b.link("../Pictures/Screenshots", "Desktop", "shots")
    b.link("/nonexistent/dangling", "Desktop", "broken")
    return b.dirs


def build_worst(root, rng):
    b = Builder(root, rng)
    b.d()
    first = ["data", "cache", "maps", "labs", "tasks", "cards", "apps", "share"]
    second = ["media", "web", "test", "sets", "tree", "keep", "specs", "files"]
    third = ["lib", "bin", "misc", "tip", "kit", "wiki", "pics", "icons"]
    last = ["src", "out", "logs"]
    names1 = ["%s-%d" % (first[i % 8], i) for i in range(24)]
    names2 = ["%s-%d" % (second[i % 8], i) for i in range(24)]
    names3 = ["%s-%d" % (third[i % 8], i) for i in range(24)]
    for a in names1:
        for e in names2:
            for i in names3:
                for z in last:
                    b.d(a, e, i, z)
                b.f(a, e, i, "notes.txt")
    return b.dirs


def build_big(root, rng):
    b = Builder(root, rng)
    b.d()
    for i in range(99999):
        os.mkdir(os.path.join(root, "%s-%s-%d" % (word(rng), word(rng)[: rng.randint(1, 6)], i)))
    # The one short name ranks right behind the head for "*": `* deep` finds t/deep within three
    # listings, after ranking the whole level.
    os.makedirs(os.path.join(root, "t", "deep"))
    return 100001


def main():
    scratch = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20240611
    os.makedirs(scratch, exist_ok=True)
    for name, build in (("home", build_home), ("worst", build_worst), ("big", build_big)):
        root = os.path.join(scratch, name)
        stamp = os.path.join(scratch, name + ".stamp")
        want = "%d %d\n" % (VERSION, seed)
        if os.path.exists(stamp) and open(stamp).read() == want:
            continue
        if os.path.exists(root):
            os.system("rm -rf '%s'" % root)
        count = build(root, random.Random("%s-%d" % (name, seed)))
        with open(stamp, "w") as fh:
            fh.write(want)
        print("generated %s: %d directories" % (root, count), file=sys.stderr)


if __name__ == "__main__":
    main()
