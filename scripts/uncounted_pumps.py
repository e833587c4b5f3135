#!/usr/bin/env python3
"""Lists the event pumps of the program's own code that do not run through uikit's counted
helpers.

A device window is freed only outside every event loop begun after it opened, so that the code
below such a loop finds it alive when the loop returns. The window knows a loop by uikit's
count of modal runs (uikit/modal_runs.h): a message box, a modal dialog, a file dialog, the
painting pumps of uikit/show_now.h. A pump of its own elsewhere (processEvents, a QEventLoop, any
exec, qualified or not, or one of Qt's static dialog helpers such as QInputDialog::getText,
without a CModalRun just before it) is one the window cannot see, and a window closed
inside it is freed under its caller. Tests, benchmarks and devsim pump as they like; uikit's
own sources are where the counted helpers live. Exits 1 when it lists any.

    scripts/uncounted_pumps.py <source folder>
"""
import pathlib
import re
import sys

PUMP = re.compile(
    r"\bprocessEvents\s*\("
    r"|\bQEventLoop\b"
    # Every exec: a member call, a qualified one (QDialog::exec) and an unqualified one inside
    # a class (a dialog's own exec()).
    r"|\bexec\s*\("
    # Qt's static dialog helpers each run a modal loop of their own.
    r"|\bQ(?:InputDialog|FileDialog|ColorDialog|FontDialog|MessageBox|ErrorMessage)\s*::\s*"
    r"(?:get\w*|information|warning|critical|question|about\w*)\s*\("
)
MAIN_LOOP = re.compile(r"\bQ(?:Core|Gui)?Application\s*::\s*exec\s*\(")
SKIPPED_PARTS = {"tests", "test", "testsupport", "bench", "devsim", "fuzz", "build"}


def code_lines(text):
    """The lines of `text` with comments and string literals blanked."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    for line in text.split("\n"):
        line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
        yield line.split("//", 1)[0]


def main(root):
    root = pathlib.Path(root)
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        rel = path.relative_to(root)
        if SKIPPED_PARTS & set(rel.parts) or rel.parts[:2] == ("uikit", "src"):
            continue
        lines = list(code_lines(path.read_text(encoding="utf-8", errors="replace")))
        for number, line in enumerate(lines, 1):
            if not PUMP.search(line):
                continue
            # A loop counted where it runs: a CModalRun made just before it.
            before = "\n".join(lines[max(0, number - 4):number - 1])
            if "CModalRun" in before:
                continue
            # The application's own loop is the lowest of all: every window opens inside it,
            # so none is ever freed under a caller of it.
            if MAIN_LOOP.search(line) and len(PUMP.findall(line)) == 1:
                continue
            found.append(f"{rel}:{number}: {line.strip()}")
    for entry in found:
        print(entry)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
