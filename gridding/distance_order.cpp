#include "gridding/distance_order.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "gridding/buckets.h"
#include "gridding/qsort.h"

namespace gridding {

namespace {

// About two points per bucket keeps a ring search short without many empty buckets.
constexpr int points_per_cell = 2;

// A key is rounded to single precision after it is formed in double precision, so it can
// lie below its true value by about one part in 2^24, and among the subnormal numbers by
// up to half the smallest of them (a square of 1e-23 rounds to 0); a bound on the keys of
// the points not yet searched is lowered by more than both before keys are compared with it.
constexpr double relative_margin = 1e-6;
constexpr double subnormal_margin = std::numeric_limits<float>::denorm_min();
// Bucket edges and the bucket of a point are computed in double precision.
constexpr double absolute_margin = 1e-12;

}  // namespace

DistanceOrder::DistanceOrder(const Points& points, Selection selection, Key key)
    : points_(points), selection_(selection), key_(key), npts_(points.npts) {
  pending_.reserve(static_cast<std::size_t>(npts_));
  batch_.reserve(static_cast<std::size_t>(npts_));
  if (selection_ == Selection::indexed) build_index();
}

void DistanceOrder::begin_walk() {
  if (walk_mark_.empty()) walk_mark_.assign(static_cast<std::size_t>(npts_) + 1, 0);
  ++walk_;
}

void DistanceOrder::visited(int p) {
  if (walk_mark_[static_cast<std::size_t>(p)] == walk_) {
    throw std::logic_error("distance order: point " + std::to_string(p) +
                           " visited twice in one walk");
  }
  walk_mark_[static_cast<std::size_t>(p)] = walk_;
}

void DistanceOrder::build_index() {
  if (npts_ <= 0) return;
  double xmin = points_.x(1), xmax = xmin, ymin = points_.y(1), ymax = ymin;
  for (int p = 1; p <= npts_; ++p) {
    const double x = points_.x(p), y = points_.y(p);
    // Infinite or undefined coordinates give distances that do not order; such data take
    // the full sort.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  box_ = {xmin, ymin, xmax, ymax};
  const double width = xmax - xmin, height = ymax - ymin;
  const int cells = std::max(1, npts_ / points_per_cell);
  ncx_ = cells_along(width, height, cells);
  ncy_ = cells_along(height, width, cells);
  x0_ = xmin;
  y0_ = ymin;
  cw_ = width > 0 ? width / ncx_ : 1.0;
  ch_ = height > 0 ? height / ncy_ : 1.0;
  extent_ = std::fabs(xmin) + std::fabs(ymin) + width + height + cw_ + ch_;

  // Counting sort of the points into their buckets, in point order within a bucket.
  const int ncell = ncx_ * ncy_;
  std::vector<int> cell(static_cast<std::size_t>(npts_) + 1);
  cell_start_.assign(static_cast<std::size_t>(ncell) + 1, 0);
  for (int p = 1; p <= npts_; ++p) {
    cell[p] = cell_of(points_.x(p), x0_, cw_, ncx_) +
              ncx_ * cell_of(points_.y(p), y0_, ch_, ncy_);
    ++cell_start_[cell[p] + 1];
  }
  for (int c = 0; c < ncell; ++c) cell_start_[c + 1] += cell_start_[c];
  std::vector<int> next(cell_start_.begin(), cell_start_.end() - 1);
  cell_point_.resize(static_cast<std::size_t>(npts_));
  cell_x_.resize(static_cast<std::size_t>(npts_));
  cell_y_.resize(static_cast<std::size_t>(npts_));
  for (int p = 1; p <= npts_; ++p) {
    const int k = next[cell[p]]++;
    cell_point_[k] = p;
    cell_x_[k] = points_.x(p);
    cell_y_[k] = points_.y(p);
  }
  indexable_ = true;
}

void DistanceOrder::start(float xp, float yp, int centre) {
  xp_ = xp;
  yp_ = yp;
  centre_ = centre;
  fast_ = indexable_ && std::isfinite(xp) && std::isfinite(yp);
  if (!fast_) {
    // The full sort: all distances and the whole index sort.
    all_dist_ = false;
    sort_all(npts_);
    known_ = npts_;
    return;
  }
  ci_ = cell_of(xp, x0_, cw_, ncx_);
  cj_ = cell_of(yp, y0_, ch_, ncy_);
  last_ring_ = std::max(std::max(ci_, ncx_ - 1 - ci_), std::max(cj_, ncy_ - 1 - cj_));
  margin_ = absolute_margin * (extent_ + std::fabs(xp) + std::fabs(yp));
  ring_ = -1;
  known_ = 0;
  resolved_ = 0;
  all_dist_ = false;
  pending_.clear();
}

bool DistanceOrder::reach(int pos) {
  if (pos > npts_) return false;
  while (known_ < pos) {
    if (ring_ >= last_ring_ && pending_.empty()) return false;  // every point is in the order
    add_ring();
  }
  return true;
}

void DistanceOrder::resolve(int pos) {
  if (pos <= resolved_) return;
  // The index sort runs only as far as the order is known (never through a group, since
  // the buckets add whole groups). A selection that meets one group at equal distance
  // tends to meet more soon after (data on a lattice), and this one run serves them too.
  sort_all(known_);
}

float DistanceOrder::key_of(int p, float x, float y) const {
  if (p == centre_) return 1.0e30f;
  return key_ == Key::distance ? distance(x, y, xp_, yp_) : squared_distance(x, y, xp_, yp_);
}

void DistanceOrder::sort_all(int limit) {
  if (!all_dist_) {
    for (int p = 1; p <= npts_; ++p) dist_(p) = key_of(p, points_.x(p), points_.y(p));
    all_dist_ = true;
  }
  qsort(npts_, dist_, idx_, limit);
  resolved_ = limit;
}

void DistanceOrder::scan_cell(int cx, int cy) {
  const int c = cx + ncx_ * cy;
  for (int k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
    const int p = cell_point_[k];
    const float d = key_of(p, cell_x_[k], cell_y_[k]);
    dist_(p) = d;
    pending_.push_back({d, p});
  }
}

// A key below this bound belongs to a point that is nearer than every point outside the
// rings searched so far.
double DistanceOrder::certain_bound() const {
  const int r = ring_;
  double nearest_outside = std::numeric_limits<double>::infinity();
  if (ci_ - r - 1 >= 0) nearest_outside = std::min(nearest_outside, xp_ - (x0_ + (ci_ - r) * cw_));
  if (ci_ + r + 1 < ncx_) nearest_outside = std::min(nearest_outside, x0_ + (ci_ + r + 1) * cw_ - xp_);
  if (cj_ - r - 1 >= 0) nearest_outside = std::min(nearest_outside, yp_ - (y0_ + (cj_ - r) * ch_));
  if (cj_ + r + 1 < ncy_) nearest_outside = std::min(nearest_outside, y0_ + (cj_ + r + 1) * ch_ - yp_);
  const double bound = nearest_outside * (1 - relative_margin) - margin_;
  if (key_ == Key::distance) return bound - subnormal_margin;
  // A squared distance is rounded once, like a distance, after two squares and a sum in
  // double precision; the margins cover them too.
  return bound > 0 ? bound * bound - subnormal_margin : 0.0;
}

// Searches further rings of buckets until some points are certainly the next nearest,
// then appends them to the order, sorted, marking the groups at equal distance.
void DistanceOrder::add_ring() {
  for (;;) {
    const int r = ++ring_;
    if (r == 0) {
      scan_cell(ci_, cj_);
    } else {
      const int x_lo = ci_ - r, x_hi = ci_ + r, y_lo = cj_ - r, y_hi = cj_ + r;
      const int cx_from = std::max(0, x_lo), cx_to = std::min(ncx_ - 1, x_hi);
      if (y_lo >= 0) {
        for (int cx = cx_from; cx <= cx_to; ++cx) scan_cell(cx, y_lo);
      }
      if (y_hi < ncy_) {
        for (int cx = cx_from; cx <= cx_to; ++cx) scan_cell(cx, y_hi);
      }
      const int cy_from = std::max(0, y_lo + 1), cy_to = std::min(ncy_ - 1, y_hi - 1);
      for (int cy = cy_from; cy <= cy_to; ++cy) {
        if (x_lo >= 0) scan_cell(x_lo, cy);
        if (x_hi < ncx_) scan_cell(x_hi, cy);
      }
    }
    const bool complete = r >= last_ring_;
    const double bound = complete ? 0.0 : certain_bound();
    batch_.clear();
    std::size_t kept = 0;
    for (const Candidate& c : pending_) {
      if (complete || c.key < bound) {
        batch_.push_back(c);
      } else {
        pending_[kept++] = c;
      }
    }
    pending_.resize(kept);
    if (batch_.empty()) {
      if (complete) return;
      continue;
    }

    std::sort(batch_.begin(), batch_.end(), [](const Candidate& a, const Candidate& b) {
      return a.key < b.key || (a.key == b.key && a.point < b.point);
    });
    const int first = known_ + 1;
    const int n = static_cast<int>(batch_.size());
    for (int b = 0; b < n;) {
      int e = b;
      while (e + 1 < n && batch_[e + 1].key == batch_[b].key) ++e;
      for (int q = b; q <= e; ++q) {
        order_(first + q) = batch_[q].point;
        group_last_(first + q) = first + e;
      }
      b = e + 1;
    }
    known_ += n;
    return;
  }
}

}  // namespace gridding
