#!/usr/bin/env python3
"""The pump check lists every form of an event loop of its own, and only those: each line of
pump_forms/forms.cpp marked "listed", none of the others (a counted loop, the application's own
loop, a comment or a text)."""
import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
forms = here / "pump_forms"
source = (forms / "forms.cpp").read_text(encoding="utf-8").split("\n")
expected = {n for n, line in enumerate(source, 1) if line.rstrip().endswith("// listed")}
run = subprocess.run([sys.executable, str(here.parent / "uncounted_pumps.py"), str(forms)],
                     capture_output=True, text=True, check=False)
listed = {int(line.split(":")[1]) for line in run.stdout.splitlines() if line}
if listed != expected or run.returncode != 1:
    print("missed:", sorted(expected - listed), "wrongly listed:", sorted(listed - expected))
    print(run.stdout)
    sys.exit(1)
print(f"{len(expected)} forms listed, the counted and the main loop left")
