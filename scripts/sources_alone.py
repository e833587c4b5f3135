#!/usr/bin/env python3
"""Checks that every source compiled in a unity batch also compiles on its own.

In a unity batch a source sees every header the sources before it included: one that uses a
class without including its header compiles there, and breaks the build without batches (which
a developer uses while editing) or the batched build as soon as a new source shifts the
batches. This compiles sources that are not first in their batch alone, with their batch's own
command and `-fsyntax-only` (the compiler parses and checks it and writes nothing), in parallel,
and exits 1 if any fails. The first source of a batch is already compiled with nothing before
it, and a source kept out of the batches is compiled alone by the build itself.

    scripts/sources_alone.py build/asan [-j N] [--only REGEX] [--screen] [--since REF]... [--list]

With neither `--screen` nor `--since`, every batched source is compiled alone (exact, slow).

`--only` checks only the sources whose path matches REGEX (while mending one).

`--since REF` compiles the sources that could have changed whether they compile alone since the
commit where the current branch left REF: a source does so only when it, or a header it
includes, changed, and its headers are listed by the preprocessor alone (`-M`). Given more than
once, the first REF that exists is used; with none of them (or no git), every source is
compiled (with `--screen`: every one it flags).

`--screen` compiles, of every source, only those that could lean on a batch-mate. It lists the
files each source of a batch reads alone (`-M`); those read by the sources before it and not by
itself are all it can lean on. It is compiled when a name in its own text (comments, strings and
includes left out)
  - is a class, struct, union, enum, alias or macro defined in one of those files and in none
    it reads itself (a class it sees only declared counts as missing), used where a type can
    stand (a variable spelled like a class is not one);
  - is declared, outside parentheses and function bodies, by one of the program's own headers
    among them and mentioned by no file it reads (a member called through a pointer to a class
    it sees only declared, a function, a constant), unless the source declares it itself;
  - follows `std::` and only those files of the C++ library mention it (`std::memset`);
  - holds a class that its own headers only declare and those files define (`write_->text()`
    with `QPushButton* write_;`);
or when its headers, or those of a source before it, cannot be listed. Together with `--since`,
the changed sources are compiled as well. `--list` prints what would be compiled, and stops.

A test program's file in a build that gives every test file a shared precompiled header (the
asan build) sees that header's Qt and GoogleTest headers whether it includes them or not. Such
a file is compiled without the header too: every one without `--screen` and `--since`, and with
`--since` those that changed themselves.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

UNITY_FILE = re.compile(r"/Unity/unity_\d+_(cxx|c)\.(cxx|c)$")
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
TOP = pathlib.Path(__file__).resolve().parent.parent

# Comments, string and character literals (raw strings too), and preprocessor includes: none
# of them names something the source needs declared.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                   r"|'(?:\\.|[^'\\\n])*'|^[ \t]*#[ \t]*include[^\n]*", re.S | re.M)
NAME = re.compile(r"\b[A-Za-z_]\w*")
# A definition: `class|struct|union|enum [class|struct] [up to three words such as an export
# macro] Name [final] :` or `{`; a forward declaration ends in `;` and does not match.
TYPE_DEFINITION = re.compile(
    r"\b(?:class|struct|union|enum(?:\s+(?:class|struct))?)\s+(?:\w+\s+){0,3}?(\w+)\s*"
    r"(?:final\s*)?(?::(?!:)|\{)")
TYPEDEF = re.compile(r"\btypedef\b([^;{}]*);")
# `typedef int (*Handler)(int);`, `typedef void (C::*Member)() const;`, `typedef T Name[4];`
POINTER_TYPEDEF = re.compile(r"\(\s*(?:\w+\s*::\s*)*\*\s*(\w+)\s*\)")
PLAIN_TYPEDEF = re.compile(r"(\w+)\s*(?:\[[^\]]*\]\s*)*$")
# The insides of a function defined in a header (its locals) and of parentheses (parameter
# names) declare nothing another source can name.
BODY_START = re.compile(r"\)\s*(?:(?:const|noexcept|override|final|volatile|&&?)\s*)*"
                        r"(?:->[^;{}()]*)?(?::[^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*)?\{")
BRACE = re.compile(r"[{};]")
SCOPE = re.compile(r"\bnamespace\b|\bextern\b")
PARENTHESES = re.compile(r"\([^()]*\)")

STANDARD_LIBRARY = re.compile(r"/c\+\+/")
STANDARD_NAME = re.compile(r"\bstd\s*::\s*(?:\w+\s*::\s*)*(\w+)")
KEYWORDS = set("""alignas alignof and asm auto bool break case catch char char8_t char16_t
    char32_t class co_await co_return co_yield concept const consteval constexpr constinit
    const_cast continue decltype default delete do double dynamic_cast else enum explicit
    export extern false float for friend goto if inline int long mutable namespace new noexcept
    not nullptr operator or private protected public register reinterpret_cast requires return
    short signed sizeof static static_assert static_cast struct switch template this
    thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while final override""".split())
# Words after which a name is used, not declared (`return ok;`).
NOT_A_TYPE = {"return", "case", "throw", "co_return", "co_yield", "else", "delete", "goto", "do",
              "and", "or", "not"}
FORWARD = re.compile(r"\b(?:class|struct)\s+(\w+)\s*;")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=")
MACRO = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)", re.M)


def type_use(name):
    """Where `name` is used as a type can be: after `::`, `<` or `new`, or before `::`, `<`, a
    name, `*` or `&` and a name or `>`, `{`, `>`, `...`; before `(` only when it is
    capitalised (`QRegularExpression(text)`; a variable holding a value is rarely so)."""
    after = r"\s*(?:::|<|\.\.\.|\{|>|[*&]+\s*(?:[A-Za-z_>)]|const\b)|\s[A-Za-z_]" + (
        r"|\(" if name[:1].isupper() else "") + ")"
    return re.compile(rf"(?:(?:::|<|\bnew)\s*\b{name}\b|\b{name}{after})")


def declared_here(name, text):
    """Whether the source declares `name` itself (`bool ok = ...`, `const QString& path)`) and
    never reaches it through `.`, `->` or `::`: then it names its own variable."""
    if re.search(rf"(?:\.|->|::)\s*{name}\b", text):
        return False
    for found in re.finditer(rf"(?:(\w+)\s+|[*&>\]]\s*){name}\s*(?:[=;,)({{\[:]|$)", text,
                             re.M):
        if found.group(1) not in NOT_A_TYPE:
            return True
    return False


def alone_commands(build):
    """Each unity batch, as its (source, directory, argument list) in batch order; the
    arguments compile that source alone and only parse it."""
    entries = json.loads((build / "compile_commands.json").read_text())
    for entry in entries:
        unity = entry["file"]
        if not UNITY_FILE.search(unity):
            continue
        sources = INCLUDE.findall(pathlib.Path(unity).read_text())
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        base = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a == "-o":
                skip = True
                continue
            if a in ("-c", unity):
                continue
            base.append(a)
        yield [(source, entry["directory"], base + ["-fsyntax-only", source])
               for source in sources]


def without_shared_header(build):
    """Each source compiled with a precompiled header it does not name, as (source, directory,
    argument list) that only parse it without that header."""
    entries = json.loads((build / "compile_commands.json").read_text())
    for entry in entries:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        if "-include-pch" not in args:
            continue
        source = entry["file"]
        base = []
        skip = 0
        for i, a in enumerate(args):
            if skip:
                skip -= 1
                continue
            # -Xclang -include-pch -Xclang <file> -Xclang -include -Xclang <header>
            if a == "-Xclang" and i + 1 < len(args) and args[i + 1] in ("-include-pch",
                                                                        "-include"):
                skip = 3
                continue
            if a == "-o":
                skip = 1
                continue
            if a in ("-c", source):
                continue
            base.append(a)
        yield source, entry["directory"], base + ["-fsyntax-only", source]


def changed_since(refs):
    """The absolute paths changed (or added) since the branch left the first of `refs` that
    exists, committed or not; None when there is none, or no git."""
    for ref in refs:
        base = subprocess.run(["git", "merge-base", ref, "HEAD"], cwd=TOP, capture_output=True,
                              text=True)
        if base.returncode != 0:
            continue
        listed = []
        for command in (["git", "diff", "--name-only", base.stdout.strip()],
                        ["git", "ls-files", "--others", "--exclude-standard"]):
            done = subprocess.run(command, cwd=TOP, capture_output=True, text=True)
            if done.returncode != 0:
                return None
            listed += done.stdout.split()
        return {str(TOP / name) for name in listed}
    return None


def headers(job):
    """The files a source reads when compiled alone, itself included (None when the
    preprocessor fails)."""
    source, directory, args = job
    done = subprocess.run(args[:-2] + ["-M", source], cwd=directory, capture_output=True,
                          text=True)
    if done.returncode != 0:
        return None
    names = done.stdout.replace("\\\n", " ").split()[1:]
    return {os.path.normpath(os.path.join(directory, name)) for name in names}


def outer_types(code):
    """The classes, structs, unions and enums `code` defines outside any other class or
    function: a nested one (`std::thread::id`) is named through its outer class."""
    names = set()
    stack = []
    last = 0
    definitions = iter(TYPE_DEFINITION.finditer(code))
    pending = next(definitions, None)
    for brace in BRACE.finditer(code):
        while pending is not None and pending.start() < brace.start():
            if all(stack):
                names.add(pending.group(1))
            pending = next(definitions, None)
        mark = brace.group()
        if mark == "{":
            stack.append(SCOPE.search(code, last, brace.start()) is not None)
        elif mark == "}" and stack:
            stack.pop()
        last = brace.end()
    while pending is not None:
        if all(stack):
            names.add(pending.group(1))
        pending = next(definitions, None)
    return names


def declarations(code):
    """`code` without the bodies of its functions and the insides of its parentheses."""
    kept = []
    at = 0
    while (start := BODY_START.search(code, at)) is not None:
        kept.append(code[at:start.start() + 1])
        depth = 0
        at = start.end() - 1
        while at < len(code):
            depth += {"{": 1, "}": -1}.get(code[at], 0)
            at += 1
            if depth == 0:
                break
        kept.append(";")
    kept.append(code[at:])
    code = "".join(kept)
    while True:
        code, count = PARENTHESES.subn(" ", code)
        if not count:
            return code


class Names:
    """What each file defines and mentions, read once per file."""

    def __init__(self, build, sources):
        self.sources = sources
        self.own_roots = (str(TOP) + os.sep, str(build.resolve()) + os.sep)
        self.defined = {}
        self.mentioned = {}
        self.declared = {}
        self.forward = {}
        self.codes = {}

    def read(self, path):
        if path not in self.defined:
            try:
                text = pathlib.Path(path).read_text(errors="replace")
            except OSError:
                text = ""
            macros = set(MACRO.findall(text))
            code = NOISE.sub(" ", text)
            defined = outer_types(code) | set(ALIAS.findall(code))
            for body in TYPEDEF.findall(code):
                if "(" in body:
                    defined.update(POINTER_TYPEDEF.findall(body))
                else:
                    defined.update(PLAIN_TYPEDEF.findall(body.strip()))
            self.defined[path] = (defined, macros)
            self.mentioned[path] = set(NAME.findall(code))
            self.declared[path] = set(NAME.findall(declarations(code)))
            self.forward[path] = set(FORWARD.findall(code))
            self.codes[path] = code if self.own(path) else ""
        return (self.defined[path], self.mentioned[path], self.declared[path],
                self.forward[path])

    def code(self, path):
        """The text of one of the program's own files, without comments and strings."""
        self.read(path)
        return self.codes[path]

    def own(self, path):
        return path.startswith(self.own_roots)

    def leaning(self, source, reads, before):
        """The names by which `source` (reading the files `reads`, itself included) could lean
        on `before`, the files its batch-mates before it read and it does not."""
        text = NOISE.sub(" ", pathlib.Path(source).read_text(errors="replace"))
        used = set(NAME.findall(text)) - KEYWORDS
        extra_types = set()
        extra_macros = set()
        extra_own = set()
        # `std::memset` needs <cstring> even where a C header brought `memset`: a name used
        # through `std::` counts as seen only where the C++ library's own headers mention it.
        standard = set(STANDARD_NAME.findall(text))
        extra_standard = set()
        for path in before:
            (types, macros), _, declared, _ = self.read(path)
            extra_types |= types & used
            extra_macros |= macros & used
            # Of a batch-mate's own text only what it defines reaches the source: its
            # functions' insides do not.
            if self.own(path) and path not in self.sources:
                extra_own |= declared & used
            elif STANDARD_LIBRARY.search(path):
                extra_standard |= declared & standard
        extra_types = {name for name in extra_types if type_use(name).search(text)}
        extra_own = {name for name in extra_own if not declared_here(name, text)}
        # A class the program's own headers declare without defining (`class QPushButton;`),
        # for a member `QPushButton* write_;` the source calls through (`write_->text()`),
        # needs its definition.
        own_headers = [path for path in reads if self.own(path) and path not in self.sources]
        only_declared = set()
        for path in own_headers:
            only_declared |= self.read(path)[3]
        defined_before = set()
        if only_declared:
            for path in before:
                defined_before |= self.read(path)[0][0] & only_declared
        for name in defined_before:
            holder = re.compile(rf"\b{name}\s*(?:\*|&|>)\s*(?:const\s+)?(\w+)\s*[;={{,)]")
            for path in own_headers:
                if any(re.search(rf"\b{held}\s*(?:->|\.)", text)
                       for held in holder.findall(self.code(path))):
                    extra_types.add(name)
                    break
        if not extra_types and not extra_macros and not extra_own and not extra_standard:
            return set()
        has_defined = set()
        has_mentioned = set()
        has_standard = set()
        for path in reads:
            (types, macros), mentioned, _, _ = self.read(path)
            has_defined |= (types | macros) & used
            if path != source:
                has_mentioned |= (mentioned | macros) & used
                if STANDARD_LIBRARY.search(path):
                    has_standard |= mentioned & standard
        return (((extra_types | extra_macros) - has_defined)
                | (extra_own - has_mentioned - has_defined) | (extra_standard - has_standard))


def screen(batches, wanted, jobs, build):
    """Of the (batch, position) pairs in `wanted`, those whose source could lean on a
    batch-mate, with why; and the files each source listed reads."""
    needed = []
    for b, batch in enumerate(batches):
        last = max((p for p in range(len(batch)) if (b, p) in wanted), default=-1)
        needed += [(b, p) for p in range(last + 1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        reads = dict(zip(needed, pool.map(headers, (batches[b][p] for b, p in needed))))
    names = Names(build, {job[0] for batch in batches for job in batch})
    flagged = {}
    for b, batch in enumerate(batches):
        before = set()
        broken = None
        for p, (source, _, _) in enumerate(batch):
            if (b, p) not in reads:
                break
            files = reads[b, p]
            if (b, p) in wanted and p > 0:
                if files is None:
                    flagged[b, p] = "its headers cannot be listed"
                elif broken is not None:
                    flagged[b, p] = f"the headers of {broken} cannot be listed"
                else:
                    why = names.leaning(source, files, before - files)
                    if why:
                        flagged[b, p] = "uses " + ", ".join(sorted(why)[:6])
            if files is None:
                broken = broken or source
            else:
                before |= files
    return flagged, reads


def check(job):
    source, directory, args = job
    done = subprocess.run(args, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
    return source, done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("-j", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", type=re.compile)
    parser.add_argument("--since", action="append", default=[])
    parser.add_argument("--screen", action="store_true")
    parser.add_argument("--list", action="store_true")
    options = parser.parse_args()
    batches = list(alone_commands(options.build))
    keys = [(b, p) for b, batch in enumerate(batches) for p in range(1, len(batch))
            if options.only is None or options.only.search(batch[p][0])]
    if not batches:
        print(f"{options.build}: no unity batches (configure with CMAKE_UNITY_BUILD=ON)")
        return 1
    changed = changed_since(options.since) if options.since else None
    if options.screen:
        chosen, reads = screen(batches, set(keys), options.j, options.build)
        print(f"{len(chosen)} of {len(keys)} batched sources could lean on a batch-mate")
        if changed is not None:
            for key in keys:
                if reads[key] is not None and reads[key] & changed:
                    chosen.setdefault(key, f"reads a file changed since {options.since[0]}")
    elif changed is not None:
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.j) as pool:
            read = list(pool.map(headers, (batches[b][p] for b, p in keys)))
        # A source whose headers cannot be listed is compiled, and its error shown.
        chosen = {key: f"reads a file changed since {options.since[0]}"
                  for key, files in zip(keys, read) if files is None or files & changed}
        print(f"{len(chosen)} batched sources read a file changed since {options.since[0]}")
    else:
        chosen = {key: "" for key in keys}
    jobs = [batches[b][p] for b, p in keys if (b, p) in chosen]
    shared = [job for job in without_shared_header(options.build)
              if options.only is None or options.only.search(job[0])]
    if changed is not None:
        shared = [job for job in shared if os.path.normpath(job[0]) in changed]
    elif options.screen:
        shared = []
    if shared:
        print(f"{len(shared)} test files compiled without the shared precompiled header")
    jobs += shared
    if options.list:
        for b, p in keys:
            if (b, p) in chosen:
                print(f"{batches[b][p][0]}: {chosen[b, p]}")
        for source, _, _ in shared:
            print(f"{source}: without the shared precompiled header")
        return 0
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.j) as pool:
        for source, code, output in pool.map(check, jobs):
            if code != 0:
                failed.append(source)
                print(f"{source} does not compile on its own:\n{output}")
    print(f"{len(jobs) - len(failed)} of {len(jobs)} checked sources compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
