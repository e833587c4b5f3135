#!/usr/bin/env python3
"""Checks that the files compiled together in one unity batch cannot change each other's meaning.

The libraries are compiled in batches: CMake writes Unity/unity_N_cxx.cxx files that include
several sources one after the other. A name each source keeps to itself (in an anonymous
namespace, or `static` at namespace scope) is then visible to the sources after it in the same
batch. Two such names that are the same declaration are a compile error, but two overloads of a
function are not: a call in one file may then pick the other file's function. A `using
namespace` at file scope likewise reaches the files after it. This lists both, for every batch
of a configured build folder, and exits 1 if there is any.

    scripts/unity_names.py build/default
"""
import pathlib
import re
import sys

# Literal operators only; nothing else in them can be picked by mistake.
HARMLESS_DIRECTIVES = {"std::chrono_literals", "std::literals", "std::string_literals",
                       "std::literals::chrono_literals", "std::string_view_literals"}


def strip(text):
    """The text without comments, string and character literals, and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            i = i + 2 if end < 0 else end + len(m.group(1)) + 2
            out.append('""')
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""' if c == '"' else "0")
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            while True:
                j = text.find("\n", i)
                if j < 0:
                    i = n
                    break
                line_continues = text[j - 1] == "\\"
                i = j
                if not line_continues:
                    break
                i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def declared_names(statement):
    """The names a namespace-scope declaration introduces."""
    s = " ".join(statement.split())
    s = re.sub(r"^template\s*<.*?>\s*(?=[A-Za-z])", "", s)
    if not s or s.startswith(("using namespace", "namespace", "extern", "static_assert",
                              "friend")):
        return []
    m = re.match(r"(?:typedef\s+.*\s)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)", s)
    if m and not re.search(r"\)\s*$", s):
        return [m.group(1)]
    if re.match(r"(?:struct|class|union|enum)\b", s):
        return []  # an unnamed type, or one with attributes; a clash of its names is an error
    m = re.match(r"using\s+(\w+)\s*=", s)
    if m:
        return [m.group(1)]
    if s.startswith("using "):
        return []
    # Drop initialisers: everything after a top-level '=' or '{' of each declarator.
    head = s
    paren = re.search(r"(\w+|operator\s*\S+)\s*\(", head)
    eq = head.find("=")
    if paren and (eq < 0 or paren.start() < eq):
        name = paren.group(1)
        if name.startswith("operator") or name in ("decltype", "alignas", "noexcept"):
            return []
        return [name]
    names = []
    depth = 0
    part = ""
    for ch in head + ",":
        if ch in "<([{":
            depth += 1
        elif ch in ">)]}":
            depth -= 1
        if ch == "," and depth == 0:
            m = re.match(r"\s*([^=\[{]*)", part)
            words = re.findall(r"\w+", m.group(1)) if m else []
            if words:
                names.append(words[-1])
            part = ""
        else:
            part += ch
    return names


def internal_names(path):
    """(names with internal linkage declared at namespace scope, file-scope using directives)."""
    text = strip(path.read_text(encoding="utf-8", errors="replace"))
    names, directives = set(), []
    stack = []  # for each open brace: 'ns', 'anon' or 'other'
    statement = ""
    i = 0
    while i < len(text):
        c = text[i]
        at_namespace_scope = all(k in ("ns", "anon") for k in stack)
        if c == "{":
            head = " ".join(statement.split())
            if at_namespace_scope and re.fullmatch(r"(inline\s+)?namespace", head):
                stack.append("anon")
                statement = ""
            elif at_namespace_scope and (re.fullmatch(r"(inline\s+)?namespace\s+[\w:]+", head)
                                         or head == 'extern ""'):
                stack.append("ns")
                statement = ""
            else:
                if at_namespace_scope:
                    declared = declared_names(head)
                    if "anon" in stack or re.match(r"(\w+\s+)*static\b", head):
                        names.update(declared)
                # Skip the whole braced block; a declaration may go on after it ("} x;").
                depth = 1
                j = i + 1
                while j < len(text) and depth:
                    depth += {"{": 1, "}": -1}.get(text[j], 0)
                    j += 1
                statement += " {} "
                i = j
                if at_namespace_scope and re.match(r"\s*[;,=)]", text[i:]) is None:
                    # A function body or a namespace-like block ends the statement here.
                    if not re.match(r"\s*(=|\w)", text[i:]) or re.search(r"\)\s*(const\s*)?"
                                                                         r"(noexcept\s*)?"
                                                                         r"(->\s*[\w:<>]+\s*)?"
                                                                         r"\{\} $", statement):
                        statement = ""
                continue
        elif c == "}":
            if stack:
                stack.pop()
            statement = ""
        elif c == ";":
            head = " ".join(statement.split())
            if at_namespace_scope:
                m = re.fullmatch(r"using namespace ([\w:]+)", head)
                if m:
                    directives.append(m.group(1))
                elif "anon" in stack or re.match(r"(\w+\s+)*static\b", head):
                    names.update(declared_names(head.replace("{}", "")))
            statement = ""
        else:
            statement += c
        i += 1
    return names, directives


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/default")
    # Only the batches the build compiles: CMake leaves the files of batches it no longer has.
    ninja = build / "build.ninja"
    if ninja.exists():
        named = set(re.findall(r"(\S+/Unity/unity_\d+_cxx\.cxx)", ninja.read_text()))
        batches = sorted(build / p.replace("$ ", " ") for p in named)
    else:
        batches = sorted(build.rglob("Unity/unity_*.cxx"))
    if not batches:
        print(f"{build}: no unity batches (configure with CMAKE_UNITY_BUILD=ON)", file=sys.stderr)
        return 2
    problems = []
    for batch in batches:
        sources = [pathlib.Path(p) for p in
                   re.findall(r'^#include "([^"]+)"', batch.read_text(), re.M)]
        seen = {}
        for index, source in enumerate(sources):
            names, directives = internal_names(source)
            for name in sorted(names):
                if name in seen:
                    problems.append(f"{batch}: '{name}' in both {seen[name]} and {source}")
                else:
                    seen[name] = source
            if index + 1 < len(sources):
                for d in directives:
                    if d not in HARMLESS_DIRECTIVES:
                        problems.append(f"{batch}: 'using namespace {d}' in {source} reaches "
                                        f"the files after it")
    for p in problems:
        print(p)
    print(f"{len(batches)} batches checked, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
