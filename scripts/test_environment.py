#!/usr/bin/env python3
"""Checks that every listed test case of a build folder runs with the whole test environment.

Each test program's cases are listed after it is linked and written to <name>[1]_tests.cmake;
their ENVIRONMENT is one list value that passes through several rounds of escaping on the way.
One round too few splits it into separate arguments, and then only the first variable reaches
the test: the sanitizer options and the leak suppressions would go unnoticed; one too many
leaves backslashes in the values. Every test also takes slots of the CTest resource `cpus`
(a listed case one), except the cases that cmake/WaitingTests.cmake names, which take none. This
reads every written case, and ctest's own list of every test of the folder, and exits 1 if a case
lacks any of the variables or has such a value, if a test takes no slot or a named case takes
one, if a name in cmake/WaitingTests.cmake matches no case or more than one, or if no case was
found at all.

    scripts/test_environment.py build/asan
"""
import json
import pathlib
import re
import subprocess
import sys

REQUIRED = ("QT_QPA_PLATFORM", "PANTEGRA_BIN_DIR", "PANTEGRA_SOURCE_DIR", "XDG_CONFIG_HOME",
            "XDG_DATA_HOME", "LSAN_OPTIONS", "ASAN_OPTIONS", "TSAN_OPTIONS")
CASE = re.compile(r"^set_tests_properties\(\[=\[(?P<name>.*?)\]=\].*?"
                  r"ENVIRONMENT \[==\[(?P<env>.*?)\]==\]", re.M)
# The case a listed test runs: its GoogleTest name, as a filter in cmake/WaitingTests.cmake gives it.
RUNS = re.compile(r"^add_test\(\[=\[(?P<name>.*?)\]=\]\s+\S+/(?P<program>[^/\s]+)\s+"
                  r"\[==\[--gtest_filter=(?P<case>.*?)\]==\]", re.M)
WAITING = re.compile(r'set\(PANTEGRA_WAITING_(?P<program>\w+)\s+"(?P<filter>[^"]*)"\)')


def waiting_cases():
    text = (pathlib.Path(__file__).resolve().parent.parent / "cmake" / "WaitingTests.cmake")
    return {(m.group("program"), case) for m in WAITING.finditer(text.read_text())
            for case in m.group("filter").split(":")}


def cpu_slots(build):
    """The slots of `cpus` each test of the folder takes, as ctest itself reads them."""
    listing = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"],
                             capture_output=True, text=True, check=True)
    slots = {}
    for test in json.loads(listing.stdout)["tests"]:
        taken = 0
        for prop in test.get("properties", []):
            if prop["name"] == "RESOURCE_GROUPS":
                taken = sum(req["slots"] for group in prop["value"]
                            for req in group["requirements"] if req[".type"] == "cpus")
        slots[test["name"]] = taken
    return slots


def faults(build):
    cases = 0
    found = []
    waiting = waiting_cases()
    matched = {entry: 0 for entry in waiting}
    waiting_names = set()
    for listing in sorted(pathlib.Path(build).rglob("*_tests.cmake")):
        text = listing.read_text(errors="replace")
        runs = {m.group("name"): (m.group("program"), m.group("case")) for m in RUNS.finditer(text)}
        for case in CASE.finditer(text):
            cases += 1
            entry = runs.get(case.group("name"))
            if entry in matched:
                matched[entry] += 1
                waiting_names.add(case.group("name"))
            items = case.group("env").split(";")
            names = {item.split("=", 1)[0] for item in items}
            missing = [name for name in REQUIRED if name not in names]
            if missing:
                found.append(f"{case.group('name')}: without {', '.join(missing)}")
            # One round of escaping too many leaves a backslash at the end of each value.
            escaped = [item for item in items if item.endswith("\\")]
            if escaped:
                found.append(f"{case.group('name')}: escaped values {', '.join(escaped)}")
    for name, slots in cpu_slots(build).items():
        if name in waiting_names and slots != 0:
            found.append(f"{name}: takes {slots} slots of cpus, though it only waits")
        elif name not in waiting_names and slots == 0:
            found.append(f"{name}: takes no slot of cpus")
    for (program, case), count in sorted(matched.items()):
        if count != 1:
            found.append(f"cmake/WaitingTests.cmake: {program} {case} matches {count} listed cases")
    if cases == 0:
        found.append(f"no listed test case in {build}")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = faults(sys.argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
