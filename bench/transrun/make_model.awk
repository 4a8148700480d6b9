# Writes a transport model of n by n cells for the benchmark: a uniform diagonal flow
# field, dispersion with cross terms, upstream weighting, decay, a row of sources with mass
# inflow, a fixed-concentration cell, an inactive block and a fixed time step.
# Usage: awk -v n=150 -v steps=2000 -f make_model.awk > model.dat
BEGIN {
  if (n == "") n = 150
  if (steps == "") steps = 2000
  dt = 2.0
  print "'Benchmark plume'"
  print 10.0        # longitudinal dispersivity
  print 1.0         # transverse dispersivity
  print 1e-4        # diffusion
  print 1e-4        # decay rate
  print 1.5         # retardation
  print steps * dt  # total time
  print -dt         # fixed time step
  print 1           # upstream weighting
  print 10; print 10; print int(n / 2); print int(n / 2); print n - 10; print n - 10
  print n; print n
  for (i = 1; i <= n; i++) print 10.0
  for (j = 1; j <= n; j++) print 10.0
  grid("flag"); grid("conc"); grid("mass"); grid("thick"); grid("por")
  grid("qx"); grid("qy"); grid("src"); grid("tflag")
}
function inactive(i, j) { return i > n / 2 && i <= n / 2 + 5 && j > n / 3 && j <= n / 3 + 5 }
function value(kind, i, j) {
  if (kind == "flag") return inactive(i, j) ? 0 : (i == 5 && j == 5 ? -1 : 1)
  if (kind == "conc") return i == 5 && j == 5 ? 100.0 : 0.0
  if (kind == "mass") return j == 20 && i >= 20 && i < 30 ? 50.0 : 0.0
  if (kind == "thick") return 20.0 + (i + j) % 7
  if (kind == "por") return 0.25
  if (kind == "qx" || kind == "qy") return inactive(i, j) ? 0.0 : 1e-6
  if (kind == "src") return 0.0
  if (kind == "tflag") return inactive(i, j) ? 0 : 1
}
function grid(kind,   i, j, line) {
  for (j = 1; j <= n; j++) {
    line = ""
    for (i = 1; i <= n; i++) line = line (i > 1 ? " " : "") value(kind, i, j)
    print line
  }
}
