#!/usr/bin/env python3
"""Checks that every listed test case of a build folder runs with the whole test environment.

Each test program's cases are listed after it is linked and written to <name>[1]_tests.cmake;
their ENVIRONMENT is one list value that passes through several rounds of escaping on the way.
One round too few splits it into separate arguments, and then only the first variable reaches
the test: the sanitizer options and the leak suppressions would go unnoticed; one too many
leaves backslashes in the values. This reads every written case and exits 1 if one lacks any
of the variables or has such a value, or if no case was found at all.

    scripts/test_environment.py build/asan
"""
import pathlib
import re
import sys

REQUIRED = ("QT_QPA_PLATFORM", "PANTEGRA_BIN_DIR", "PANTEGRA_SOURCE_DIR", "XDG_CONFIG_HOME",
            "XDG_DATA_HOME", "LSAN_OPTIONS", "ASAN_OPTIONS", "TSAN_OPTIONS")
CASE = re.compile(r"^set_tests_properties\(\[=\[(?P<name>.*?)\]=\].*?"
                  r"ENVIRONMENT \[==\[(?P<env>.*?)\]==\]", re.M)


def faults(build):
    cases = 0
    found = []
    for listing in sorted(pathlib.Path(build).rglob("*_tests.cmake")):
        for case in CASE.finditer(listing.read_text(errors="replace")):
            cases += 1
            items = case.group("env").split(";")
            names = {item.split("=", 1)[0] for item in items}
            missing = [name for name in REQUIRED if name not in names]
            if missing:
                found.append(f"{case.group('name')}: without {', '.join(missing)}")
            # One round of escaping too many leaves a backslash at the end of each value.
            escaped = [item for item in items if item.endswith("\\")]
            if escaped:
                found.append(f"{case.group('name')}: escaped values {', '.join(escaped)}")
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
