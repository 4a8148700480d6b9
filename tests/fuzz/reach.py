#!/usr/bin/env python3
"""How many inputs of a corpus run a program's numerical code: a coverage replay.

  reach.py <fuzz target> <corpus folder>...

Runs every input of the folders on its own (libFuzzer's -print_coverage in a fresh
process) and counts the inputs that reach the functions of each program's numerical code:

  flowrun   flow::pcg (the solver of a time step), flow::stores (a flow-field file)
  paramfit  paramfit::mrqmin (the optimizer), paramfit::mrqcof (a model run of it)
  transrun  transrun::transport_step (a time step), transrun::write_concentration_file

An input that the target skips (beyond the work cap) counts as one that reaches nothing.
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

FUNCTIONS = {
    "flowrun": ["flow::pcg(", "flow::stores("],
    "paramfit": ["paramfit::mrqmin(", "paramfit::mrqcof("],
    "transrun": ["transrun::transport_step(", "transrun::write_concentration_file("],
}
COVERED = re.compile(r"^COVERED_FUNC: hits: \d+ edges: \d+/\d+ (.*) \S+:\d+$")


def covered_functions(target, data):
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / "input").write_bytes(data)
        run = subprocess.run([target, "-runs=0", "-print_coverage=1", folder],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=dict(os.environ, GWS_FUZZ_NAN=""))
    return [m.group(1) for line in run.stderr.decode(errors="replace").splitlines()
            if (m := COVERED.match(line))]


def main(args):
    if len(args) < 2:
        sys.exit(__doc__)
    target = args[0]
    program = Path(target).name.removeprefix("fuzz_").removesuffix("_model")
    if program not in FUNCTIONS:
        sys.exit(f"reach.py: no numerical code is listed for {program}")
    inputs = sorted(p for folder in args[1:] for p in Path(folder).iterdir() if p.is_file())
    reached = {name: 0 for name in FUNCTIONS[program]}
    for path in inputs:
        functions = covered_functions(target, path.read_bytes())
        for name in reached:
            if any(f.startswith(name) for f in functions):
                reached[name] += 1
    for name, count in reached.items():
        share = 100.0 * count / len(inputs) if inputs else 0.0
        print(f"{Path(target).name}: {count} of {len(inputs)} inputs ({share:.0f}%) "
              f"run {name.rstrip('(')}")


if __name__ == "__main__":
    main(sys.argv[1:])
