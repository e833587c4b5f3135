#!/usr/bin/env python3
"""Checks that every source compiled in a unity batch also compiles on its own.

In a unity batch a source sees every header the sources before it included: one that uses a
class without including its header compiles there, and breaks the build without batches (which
a developer uses while editing) or the batched build as soon as a new source shifts the
batches. This compiles each source that is not first in its batch alone, with its batch's own
command and `-fsyntax-only` (the compiler parses and checks it and writes nothing), in parallel,
and exits 1 if any fails. The first source of a batch is already compiled with nothing before
it, and a source kept out of the batches is compiled alone by the build itself.

    scripts/sources_alone.py build/asan [-j N] [--only REGEX]

`--only` checks only the sources whose path matches REGEX (while mending one).

`--since REF` (CI gives it the main branch) compiles only the sources that could have changed
whether they compile alone since the commit where the current branch left REF: a source does so
only when it, or a header it includes, changed, and its headers are listed by the preprocessor
alone (`-M`, about a twentieth of a compile). Given more than once, the first REF that exists is
used; with none of them (or no git), every source is compiled.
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


def alone_commands(build):
    """(source, argument list) for every source after the first of its batch."""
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
        for source in sources[1:]:
            yield source, entry["directory"], base + ["-fsyntax-only", source]


def changed_since(refs):
    """The absolute paths changed (or added) since the branch left the first of `refs` that
    exists, committed or not; None when there is none, or no git."""
    top = pathlib.Path(__file__).resolve().parent.parent
    for ref in refs:
        base = subprocess.run(["git", "merge-base", ref, "HEAD"], cwd=top, capture_output=True,
                              text=True)
        if base.returncode != 0:
            continue
        listed = []
        for command in (["git", "diff", "--name-only", base.stdout.strip()],
                        ["git", "ls-files", "--others", "--exclude-standard"]):
            done = subprocess.run(command, cwd=top, capture_output=True, text=True)
            if done.returncode != 0:
                return None
            listed += done.stdout.split()
        return {str(top / name) for name in listed}
    return None


def headers(job):
    """The files a source reads when compiled alone (None when the preprocessor fails)."""
    source, directory, args = job
    done = subprocess.run(args[:-2] + ["-M", source], cwd=directory, capture_output=True,
                          text=True)
    if done.returncode != 0:
        return None
    names = done.stdout.replace("\\\n", " ").split()[1:]
    return {os.path.normpath(os.path.join(directory, name)) for name in names}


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
    options = parser.parse_args()
    jobs = [job for job in alone_commands(options.build)
            if options.only is None or options.only.search(job[0])]
    if not jobs:
        print(f"{options.build}: no unity batches (configure with CMAKE_UNITY_BUILD=ON)")
        return 1
    changed = changed_since(options.since) if options.since else None
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.j) as pool:
        if changed is not None:
            read = list(pool.map(headers, jobs))
            # A source whose headers cannot be listed is compiled, and its error shown.
            jobs = [job for job, files in zip(jobs, read)
                    if files is None or files & changed]
            print(f"{len(jobs)} batched sources read a file changed since {options.since[0]}")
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
