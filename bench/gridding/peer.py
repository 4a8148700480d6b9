"""Times the peer of tringrid: scipy's Clough-Tocher interpolator on the benchmark's points
and grid, warm, interpolation only (triangulation, gradients and the values at every node;
no import, reading or writing). Prints the seconds of every warm call on one line.

    peer.py <point file> <grid definition file> [runs]
"""
import sys
import time

import numpy as np
from scipy.interpolate import CloughTocher2DInterpolator


def read_points(name):
    with open(name) as f:
        count = int(f.readline().split()[0])
        rows = [f.readline().split()[:3] for _ in range(count)]
    return np.array(rows, dtype=np.float64)


def read_grid(name):
    with open(name) as f:
        nx, ny = (int(v) for v in f.readline().split()[:2])
        xg = np.array([float(f.readline().split()[0]) for _ in range(nx)])
        yg = np.array([float(f.readline().split()[0]) for _ in range(ny)])
    return xg, yg


def main():
    points = read_points(sys.argv[1])
    xg, yg = read_grid(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    x, y = np.meshgrid(xg, yg)  # rows follow y, as in the grid value file

    def interpolate():
        surface = CloughTocher2DInterpolator(points[:, :2], points[:, 2])
        return surface(x, y)

    interpolate()  # warm: the first call pays for loading the compiled modules
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        interpolate()
        seconds.append(time.perf_counter() - start)
    print(" ".join(f"{s:.4f}" for s in seconds))


main()
