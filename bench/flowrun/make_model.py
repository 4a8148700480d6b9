#!/usr/bin/env python3
"""Writes the largest flow model the capacities allow: 151 by 151 cells of 50 m,
log-normal transmissivity, 24 transient stress periods of 5 growing steps, 40 pumping
wells, recharge scaled by a time series, a river as leakage cells and fixed heads on the
west edge. Usage: make_model.py <folder>"""
import math
import os
import random
import sys

NX = NY = 151
NPER, NSTEP = int(os.environ.get("BENCH_PERIODS", "24")), 5
NWEL = 40

folder = sys.argv[1]
rng = random.Random(20240611)


def grid(value):
    return "\n".join(" ".join(repr(value(i, j)) for i in range(1, NX + 1))
                     for j in range(1, NY + 1)) + "\n"


# Smooth heterogeneity: a few random Fourier modes of log10 T around -3.
modes = [(rng.uniform(0, 0.3), rng.uniform(0, 0.3), rng.uniform(0, 2 * math.pi))
         for _ in range(40)]
log_t = {}
for j in range(1, NY + 1):
    for i in range(1, NX + 1):
        s = sum(math.cos(kx * i + ky * j + ph) for kx, ky, ph in modes)
        log_t[i, j] = -3 + 0.8 * s / math.sqrt(len(modes) / 2)

river = {j: 100 + int(10 * math.sin(j / 15)) for j in range(1, NY + 1)}
wells = [(rng.randint(20, 140), rng.randint(5, 147)) for _ in range(NWEL)]

lines = ["benchmark model 151 x 151", "1", "0", "1.0", str(NPER), str(NSTEP), "1.2",
         str(NWEL), str(NX), str(NY), "1"]
lines += ["50.0"] * NX + ["50.0"] * NY + ["30.0"] * NPER
for col, row in wells:
    lines += [str(col), str(row)]
    lines += [repr(-rng.uniform(0.002, 0.02) * (1 + 0.5 * math.sin(p))) for p in range(NPER)]
lines += ["30", "75", "75", "75", "120", "40"]
text = "\n".join(lines) + "\n"
text += grid(lambda i, j: 100.0)                                    # initial heads
text += grid(lambda i, j: round(10 ** log_t[i, j], 9))              # transmissivity
text += grid(lambda i, j: 40.0)                                     # thickness
text += grid(lambda i, j: 2.0 if i == 1 else 1e-4)                  # storage, fixed west edge
text += grid(lambda i, j: 8e-9)                                     # recharge per area
text += grid(lambda i, j: 0.0)                                      # bottom
text += grid(lambda i, j: 2e-7 if i == river[j] else 0.0)           # leakage coefficient
text += grid(lambda i, j: 99.0 - 0.01 * j)                          # river stage
text += grid(lambda i, j: 96.0)                                     # river bed
text += grid(lambda i, j: 0.0)                                      # fixed sources
series = [(30.0 * k, 1.0 + 0.6 * math.sin(k * math.pi / 6)) for k in range(25)]
text += f"{len(series)}\n" + "".join(f"{t} {f}\n" for t, f in series)

with open(os.path.join(folder, "model.dat"), "w") as f:
    f.write(text)
