// The estimator's entry: checks its arguments, lays out the work arrays and runs
// triangulation, neighbour selection, location, derivatives and interpolation.
//
// Layout of the integer work array (n data points, m = max(31, 27 + ncp)):
//   1 ncp, 2 ndp, 3 nip, 5 ntri, 6 nbrd of the call that built the tables;
//   16 .. 6n        triangle vertices;
//   6n+1 .. 24n     edge flags while triangulating, then the locator's section lists;
//   24n+1 .. 30n    border segments (at most 3n entries once triangulated);
//   27n+1 ..        neighbour lists, ncp per data point, written after triangulating;
//   30n+1 .. 31n    insertion order while triangulating;
//   mn+1 .. mn+nip  location codes of the output points.
// The real work array holds the triangulation's distances (1 .. n), then the derivative
// table (1 .. 5n).
#include <algorithm>
#include <cmath>
#include <string>

#include "common/textout.h"
#include "gridding/tringrid/estimator.h"

namespace tringrid {

namespace {

void improper_parameters(common::Console& console, const State& s) {
  using common::fmt_int;
  error_message(console, " ***   IMPROPER INPUT PARAMETER VALUE(S).",
                "   MD =" + fmt_int(s.md, 4) + "          NCP =" + fmt_int(s.ncp, 6) +
                    "          NDP =" + fmt_int(s.ndp, 6) + "          NIP =" +
                    fmt_int(s.nip, 6),
                "IDBVIP");
}

// The data and the parts of the work arrays that locating and interpolating read, taken
// from the arguments of a call.
[[gnu::noinline]] void gather(State::Taken& t, int n, int ncp, std::span<const float> xd,
                              std::span<const float> yd, std::span<const float> zd,
                              std::span<int> iwork, std::span<float> rwork) {
  t.xd = xd.data();
  t.yd = yd.data();
  t.zd = zd.data();
  t.iwork = iwork.data();
  t.rwork = rwork.data();
  t.iwork_size = iwork.size();
  t.rwork_size = rwork.size();
  t.ncp = ncp;
  t.mesh = Mesh{n,
                Coords(xd.data(), n),
                Coords(yd.data(), n),
                Coords(zd.data(), n),
                0,
                Slice<int>::of(iwork, 16, 6 * n - 15),
                0,
                Slice<int>::of(iwork, 24 * n + 1, 6 * n),
                Slice<float>::of(rwork, 1, 5 * n)};
  t.sections = Slice<int>::of(iwork, 6 * n + 1, 18 * n);
  t.codes = Slice<int>();
}

// What locating and interpolating read, as the last call took it where this call has the
// same arguments.
const State::Taken& take(State& state, std::span<const float> xd, std::span<const float> yd,
                         std::span<const float> zd, std::span<int> iwork,
                         std::span<float> rwork) {
  State::Taken& t = state.taken;
  const int n = state.ndp;
  if (t.xd != xd.data() || t.yd != yd.data() || t.zd != zd.data() || t.iwork != iwork.data() ||
      t.rwork != rwork.data() || t.iwork_size != iwork.size() || t.rwork_size != rwork.size() ||
      t.mesh.ndp != n || t.ncp != state.ncp) {
    gather(t, n, state.ncp, xd, yd, zd, iwork, rwork);
  }
  // The counts of the last triangulation, the output points of this call.
  t.mesh.ntri = state.ntri;
  t.mesh.nbrd = state.nbrd;
  if (t.codes.size() != state.nip) {
    t.codes = Slice<int>::of(iwork, std::max(31, 27 + state.ncp) * n + 1, state.nip);
  }
  return t;
}

// Mode 1: the triangulation and the neighbour lists of new data.
[[gnu::noinline]] void prepare(common::Console& console, State& state,
                               std::span<const float> xd_all, std::span<const float> yd_all,
                               std::span<int> iwork, std::span<float> rwork, int method,
                               int nsel) {
  const int n = state.ndp, ncp = state.ncp;
  const Coords xd(xd_all.data(), n), yd(yd_all.data(), n);
  const auto iw = Slice<int>::of(iwork, 1, static_cast<int>(iwork.size()));
  state.prepared = false;
  state.derivatives_current = false;
  idtang(console, n, xd, yd, state.ntri, Slice<int>::of(iwork, 16, 6 * n - 15), state.nbrd,
         Slice<int>::of(iwork, 24 * n + 1, 6 * n), Slice<int>::of(iwork, 6 * n + 1, 18 * n),
         Slice<int>::of(iwork, 30 * n + 1, n), Slice<float>::of(rwork, 1, n), state.path);
  iw(5) = state.ntri;
  iw(6) = state.nbrd;
  if (state.ntri == 0) return;
  const auto near_pts = Slice<int>::of(iwork, 27 * n + 1, ncp * n);
  idcldp(console, n, xd, yd, ncp, near_pts, method, nsel, state.path);
  if (near_pts(1) == 0) return;
  state.prepared = true;
  state.locator.idlc = 0;  // a new triangulation: the locator's tables are rebuilt
}

// The derivative table of the data.
[[gnu::noinline]] void derive(State& state, const Mesh& mesh, std::span<int> iwork,
                              std::span<float> rwork) {
  const int n = state.ndp, ncp = state.ncp;
  idpdrv(n, mesh.xd, mesh.yd, mesh.zd, ncp, Slice<int>::of(iwork, 27 * n + 1, ncp * n),
         Slice<float>::of(rwork, 1, 5 * n));
  state.derivatives_current = true;
  state.interpolator.forget();
}

}  // namespace

void idbvip(common::Console& console, State& state, int md, int ncp, int ndp,
            std::span<const float> xd_all, std::span<const float> yd_all,
            std::span<const float> zd_all, int nip, std::span<const float> xi,
            std::span<const float> yi, std::span<float> zi, std::span<int> iwork,
            std::span<float> rwork, int method, int nsel) {
  state.md = md;
  state.ncp = ncp;
  state.ndp = ndp;
  state.nip = nip;
  if (md < 1 || md > 3 || ncp < 2 || ncp >= ndp || ndp < 4 || nip < 1) {
    improper_parameters(console, state);
    return;
  }

  const auto iw = Slice<int>::of(iwork, 1, static_cast<int>(iwork.size()));
  if (md == 1) {
    iw(1) = ncp;
    iw(2) = ndp;
  } else if (iw(1) != ncp || iw(2) != ndp) {
    improper_parameters(console, state);
    return;
  }
  if (md <= 2) {
    iw(3) = nip;
  } else if (iw(3) != nip) {
    improper_parameters(console, state);
    return;
  }

  if (md == 1) prepare(console, state, xd_all, yd_all, iwork, rwork, method, nsel);
  // After a first call that could not triangulate or choose neighbours there is nothing
  // to interpolate with: the output points keep their values.
  if (!state.prepared) return;

  const State::Taken& taken = take(state, xd_all, yd_all, zd_all, iwork, rwork);
  const Mesh& mesh = taken.mesh;
  if (md <= 2) {
    if (state.recompute_each_call) state.locator.idlc = 0;
    state.locator.previous = 0;  // every call starts with a fresh search
    for (int k = 1; k <= nip; ++k) {
      taken.codes(k) = locate(state.locator, mesh, xi[k - 1], yi[k - 1], taken.sections,
                              state.path);
    }
  }

  // The derivatives depend on the data alone; new values (mode 3) need new ones.
  if (state.recompute_each_call || md != 2 || !state.derivatives_current) {
    derive(state, mesh, iwork, rwork);
  }

  // Every call computes fresh coefficients. The fast path keeps them from call to call
  // instead, as long as the derivatives stay: they are the same numbers.
  if (state.path == Path::reference) state.interpolator.idpi = 0;
  for (int k = 1; k <= nip; ++k) {
    const float z =
        interpolate(state.interpolator, mesh, taken.codes(k), xi[k - 1], yi[k - 1], state.path);
    // Derivatives or coefficients beyond single precision (points extremely close, values
    // within a few powers of ten of its largest) overflow into an infinity or no number,
    // whatever the true value: such a point gets no value, as one that cannot be
    // interpolated at all.
    if (!std::isfinite(z)) {
      ++state.points_without_number;
    } else {
      zi[k - 1] = z;
    }
  }
}

}  // namespace tringrid
