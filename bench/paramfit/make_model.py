#!/usr/bin/env python3
"""Writes a calibration problem for the benchmark: a confined steady model of 100 by 100
cells of 50 m between fixed heads on the west (100 m) and east (90 m) edges, with recharge
and four pumping wells; its transmissivity lies in 20 zones (blocks of 20 by 25 cells).
flowrun computes the heads at the true zone values, 50 observation points between cell
centres take them, and paramfit starts from twice the true values.
Usage: make_model.py <folder> <flowrun executable>"""
import os
import random
import subprocess
import sys

NX = NY = 100
DX = 50.0
ZONES_X, ZONES_Y = 5, 4
NOBS = 50

folder, flowrun = sys.argv[1], sys.argv[2]
rng = random.Random(20240612)


def zone(i, j):
    return (j - 1) // (NY // ZONES_Y) * ZONES_X + (i - 1) // (NX // ZONES_X) + 1


true_t = [10 ** rng.uniform(-3.5, -2.5) for _ in range(ZONES_X * ZONES_Y)]
wells = [(30, 30, -0.02), (70, 40, -0.015), (40, 75, -0.025), (80, 80, -0.01)]


def grid(value):
    return "".join(" ".join(repr(value(i, j)) for i in range(1, NX + 1)) + "\n"
                   for j in range(1, NY + 1))


def model(transm):
    lines = ["benchmark model 100 x 100", "0", "0", "1.0", "1", "1", "1.0",
             str(len(wells)), str(NX), str(NY), "0"]
    lines += [repr(DX)] * (NX + NY) + ["1.0"]
    for col, row, rate in wells:
        lines += [str(col), str(row), repr(rate)]
    lines += ["10", "50", "50", "50", "90", "50"]
    text = "\n".join(lines) + "\n"
    text += grid(lambda i, j: 100.0 if i == 1 else 90.0 if i == NX else 95.0)  # heads
    text += grid(transm)
    text += grid(lambda i, j: 30.0)                                    # thickness
    text += grid(lambda i, j: 2.0 if i in (1, NX) else 0.0)            # fixed edges
    text += grid(lambda i, j: 5e-9)                                    # recharge per area
    text += grid(lambda i, j: 0.0)                                     # bottom
    text += grid(lambda i, j: 0.0) * 3                                 # no leakage
    text += grid(lambda i, j: 0.0)                                     # fixed source
    return text + "0\n"


def write(name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


# True heads from flowrun.
truth = os.path.join(folder, "truth")
os.makedirs(truth, exist_ok=True)
with open(os.path.join(truth, "model.dat"), "w") as f:
    f.write(model(lambda i, j: true_t[zone(i, j) - 1]))
with open(os.path.join(truth, "names.dat"), "w") as f:
    f.write("model.dat\nsolver.dat\nnone.obs\nresults.out\nproto.out\n")
with open(os.path.join(truth, "solver.dat"), "w") as f:
    f.write("50\n0\n1e-9\n1\n0\n")
subprocess.run([flowrun], cwd=truth, input="names.dat\n", text=True, check=True,
               stdout=subprocess.DEVNULL)
with open(os.path.join(truth, "model.dat.1")) as f:
    records = f.read().split("\n")
start = 7 + NX + NY
head = [[0.0] * (NX + 2)] + [[0.0] + [float(v) for v in records[start + j].split()]
                             for j in range(NY)]

# Observation points between cell centres (x from the left edge, y up from the bottom).
points = []
for k in range(NOBS):
    x = rng.uniform(2 * DX, (NX - 2) * DX)
    y = rng.uniform(2 * DX, (NY - 2) * DX)
    u, v = x / DX - 0.5, (NY * DX - y) / DX - 0.5   # column and row centres from 0
    i, j = int(u) + 1, int(v) + 1
    fx, fy = u - (i - 1), v - (j - 1)
    h = ((1 - fx) * (1 - fy) * head[j][i] + fx * (1 - fy) * head[j][i + 1] +
         (1 - fx) * fy * head[j + 1][i] + fx * fy * head[j + 1][i + 1])
    points.append("P%02d %r %r %r" % (k + 1, x, y, h))

write("model.dat", model(lambda i, j: 2 * true_t[zone(i, j) - 1]))
write("points.obs", "\n".join(points) + "\n")
zones = "%d\n" % len(true_t)
zones += "".join("%d %r 1e-6 1e-1\n" % (z + 1, 2 * t) for z, t in enumerate(true_t))
zones += grid(zone)
for _ in range(3):
    zones += "0\n" + grid(lambda i, j: 0)
write("zones.dat", zones)
# outer, inner, head criterion, preconditioner, residual thickness, lambda factor,
# parameter factor, convergence criterion, passes, time unit, bounds
write("control.dat", "30\n0\n1e-5\n1\n1.0\n10\n0.01\n0\n10\ns\n0\n")
write("NAMEFILE.DAT", "model.dat\ncontrol.dat\npoints.obs\nzones.dat\nresults.out\n")
write("true_values.txt", "".join("%d %r\n" % (z + 1, t) for z, t in enumerate(true_t)))
