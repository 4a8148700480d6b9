#!/usr/bin/env python3
"""Fuzz inputs of the program targets (the form is described in container.h):

  seeds.py pack-seeds <source folder> <out>   seed corpora from examples/ and tests/data into
                                              <out>/seeds/<target>, empty <out>/corpus/<target>
  seeds.py pack <folder> <answers file>       one input from a folder: the answers file and
                                              every other file of the folder but README.md,
                                              to stdout
  seeds.py unpack <input> <folder> [<name>]   the answers (to <name>, default "answers") and
                                              files of one input into a folder, to run the
                                              program there: program < answers
"""
import re
import sys
from pathlib import Path

MARKER = b"@@@ "
NUMBER = re.compile(rb"[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?")


def squeeze(text):
    """Writes each run of three or more equal numbers at the start of a line as r*v: the same
    values to the reader in a fraction of the bytes, so that fuzzing starts from small inputs."""
    lines = []
    for line in text.split(b"\n"):
        tokens = list(re.finditer(rb"\S+", line))
        numbers = 0
        while numbers < len(tokens) and NUMBER.fullmatch(tokens[numbers].group()):
            numbers += 1
        if numbers < 3:
            lines.append(line)
            continue
        values = [t.group() for t in tokens[:numbers]]
        out = []
        k = 0
        while k < numbers:
            run = 1
            while k + run < numbers and values[k + run] == values[k]:
                run += 1
            out.append(b"%d*%s" % (run, values[k]) if run >= 3 else b" ".join(values[k:k + run]))
            k += run
        lines.append(b" ".join(out) + line[tokens[numbers - 1].end():])
    return b"\n".join(lines)


def pack(answers, files):
    data = answers
    for name, contents in files:
        if data and not data.endswith(b"\n"):
            data += b"\n"
        data += MARKER + name.encode() + b"\n" + contents
    return data


def folder_files(folder, skip):
    return [(p.name, squeeze(p.read_bytes())) for p in sorted(folder.iterdir())
            if p.is_file() and p.name != "README.md" and p.suffix != ".answers"
            and p.name not in skip]


# (target, seed name, first bytes) of the model targets; see model_<program>.cpp.
MODEL_SEEDS = [
    # mode, aquifer type, anisotropy, periods, steps, multiplier
    ("flowrun_model", "steady-confined", []),
    ("flowrun_model", "transient-confined", [1, 0]),
    ("flowrun_model", "steady-unconfined", [0, 1]),
    ("flowrun_model", "transient-unconfined-steps", [1, 1, 0, 1, 2, 1]),
    ("paramfit_model", "confined", []),
    ("paramfit_model", "unconfined", [0, 1]),
    # dispersivities, diffusion, decay, retardation, time-step mode (0 the limits, 1 a
    # largest step, 2 a fixed step), step, steps less 1 (the simulated time spans them),
    # weighting (0 central, 1 upstream)
    ("transrun_model", "stability-limits", []),
    ("transrun_model", "largest-step-upstream", [0, 0, 0, 0, 0, 1, 100, 9, 1]),
    ("transrun_model", "fixed-step", [0, 0, 0, 0, 0, 2, 60, 29, 0]),
]


def gridding_answers(program, points, grid, nsel, method):
    answers = f"{points}\n{grid}\nout.grd\n{nsel}\n{method}\n"
    if program == "kriging":
        # two unused reals, the spherical model with a range of 5 and a small nugget
        return answers + "0\n0\n2\n0\n0\n5\n0.01\n"
    return answers + ("2\n" if program == "idwgrid" else "0\n")


def seeds(root):
    """(target, seed name, input) for every seed."""
    examples, data = root / "examples", root / "tests" / "data"
    for program in ("flowrun", "paramfit", "transrun", "fieldgen"):
        folder = examples / program
        answers = (folder / f"{program}.answers").read_bytes()
        yield program, "example", pack(answers, folder_files(folder, ()))
    for program_folder in sorted((root / "tests" / "fuzz" / "seeds").iterdir()):
        program = program_folder.name
        for folder in sorted(program_folder.iterdir()):
            answers = (folder / f"{program}.answers").read_bytes()
            yield program, folder.name, pack(answers, folder_files(folder, ()))
    model = squeeze((data / "transrun" / "reference_model.dat").read_bytes())
    yield "transrun", "reference", pack(b"names\n", [
        ("names", b"model.dat\nbtc.out\nconc.out\n"), ("model.dat", model)])
    yield "fieldgen", "uncorrelated", b"field\n2\n-4.0\n0.5\n0\n0\n5\n4\n"

    # The model targets read bytes front to back (numbers.h): the first ones choose the
    # simulation mode, the aquifer type, ... and every byte left out chooses the default.
    for target, name, first_bytes in MODEL_SEEDS:
        yield target, name, bytes(first_bytes)

    folder = examples / "gridding"
    for program in ("idwgrid", "kriging", "tringrid"):
        answers = (folder / f"{program}.answers").read_bytes()
        example = pack(answers, folder_files(folder, ()))
        yield program, "example", example
        if program != "tringrid":
            yield "selection", f"{program}-example", example
    small = [("gridding", "corners.dat", "grid3x2.def", 1, 2),
             ("tringrid", "plane.dat", "grid.def", 3, 1),
             ("tringrid", "three.dat", "small.def", 1, 3),
             ("tringrid", "collinear.dat", "small.def", 2, 2),
             ("tringrid", "identical.dat", "grid.def", 2, 4)]
    for subfolder, points, grid, nsel, method in small:
        files = [(name, (data / subfolder / name).read_bytes()) for name in (points, grid)]
        for program in ("idwgrid", "kriging", "tringrid"):
            answers = gridding_answers(program, points, grid, nsel, method).encode()
            yield program, Path(points).stem, pack(answers, files)
        answers = gridding_answers("idwgrid", points, grid, nsel, method).encode()
        yield "selection", Path(points).stem, pack(answers, files)


def main(args):
    if len(args) == 3 and args[0] == "pack-seeds":
        root, out = Path(args[1]), Path(args[2])
        for target, name, data in seeds(root):
            folder = out / "seeds" / target
            folder.mkdir(parents=True, exist_ok=True)
            (folder / name).write_bytes(data)
            (out / "corpus" / target).mkdir(parents=True, exist_ok=True)
    elif len(args) == 3 and args[0] == "pack":
        folder, answers = Path(args[1]), Path(args[2])
        files = [(p.name, p.read_bytes()) for p in sorted(folder.iterdir())
                 if p.is_file() and p.name != "README.md" and p.resolve() != answers.resolve()]
        sys.stdout.buffer.write(pack(answers.read_bytes(), files))
    elif len(args) in (3, 4) and args[0] == "unpack":
        data, folder = Path(args[1]).read_bytes(), Path(args[2])
        folder.mkdir(parents=True, exist_ok=True)
        parts = re.split(rb"(?:^|(?<=\n))@@@ ([^\n]*)\n", data)
        (folder / (args[3] if len(args) == 4 else "answers")).write_bytes(parts[0])
        for name, contents in zip(parts[1::2], parts[2::2]):
            (folder / name.decode("utf-8", "surrogateescape")).write_bytes(contents)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
