#!/usr/bin/env python3
"""How many inputs of a corpus run a program's numerical code: a coverage replay.

  reach.py <fuzz target with coverage> <corpus folder>...

The target must be built with clang's source-based coverage, in a build of its own:

  cmake --preset fuzz -B build/fuzz-cov -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate
  cmake --build build/fuzz-cov --target fuzz_flowrun_model
  tests/fuzz/reach.py build/fuzz-cov/bin/fuzz_flowrun_model build/fuzz/corpus/flowrun_model

Every input runs on its own; its profile tells whether it reached the functions of the
program's numerical code:

  flowrun   flow::pcg (the solver of a time step), flow::stores (a flow-field file)
  paramfit  paramfit::mrqmin (the optimizer), paramfit::mrqcof (a model run of it)
  transrun  transrun::transport_step (a time step), transrun::write_concentration_file

An input that the target skips (beyond the work cap) reaches none of them.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# Mangled names of the functions, without their parameters.
FUNCTIONS = {
    "flowrun": {"flow::pcg": "_ZN4flow3pcgE", "flow::stores": "_ZN4flow6storesE"},
    "paramfit": {"paramfit::mrqmin": "_ZN8paramfit6mrqminE",
                 "paramfit::mrqcof": "_ZN8paramfit6mrqcofE"},
    "transrun": {"transrun::transport_step": "_ZN8transrun14transport_stepE",
                 "transrun::write_concentration_file":
                     "_ZN8transrun24write_concentration_fileE"},
}
PROFDATA = os.environ.get("LLVM_PROFDATA", "llvm-profdata")


def called_functions(target, data):
    """The mangled names of the functions that a run of `data` called."""
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        (work / "input").write_bytes(data)
        subprocess.run([target, str(work / "input")], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL,
                       env=dict(os.environ, LLVM_PROFILE_FILE=str(work / "run-%p.profraw")))
        raw = sorted(str(p) for p in work.glob("run-*.profraw"))
        if not raw:
            return set()
        subprocess.run([PROFDATA, "merge", "-sparse", *raw, "-o", str(work / "run.profdata")],
                       check=True)
        shown = subprocess.run([PROFDATA, "show", "-all-functions", str(work / "run.profdata")],
                               capture_output=True, text=True, check=True).stdout
    called, name = set(), None
    for line in shown.splitlines():
        if line.startswith("  ") and line.endswith(":") and not line.startswith("    "):
            name = line.strip()[:-1].split(":")[-1]
        elif name and line.strip().startswith("Function count:"):
            if int(line.split(":")[1]) > 0:
                called.add(name)
            name = None
    return called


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
        called = called_functions(target, path.read_bytes())
        for name, mangled in FUNCTIONS[program].items():
            if any(c.startswith(mangled) for c in called):
                reached[name] += 1
    for name, count in reached.items():
        share = 100.0 * count / len(inputs) if inputs else 0.0
        print(f"{Path(target).name}: {count} of {len(inputs)} inputs ({share:.0f}%) run {name}")


if __name__ == "__main__":
    main(sys.argv[1:])
