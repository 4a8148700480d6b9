// The data points in order of their distance from a grid node, as the index sort orders
// them: the order in which every neighbour selection visits the points. tringrid orders
// them by squared distance from a data point in the same way.
//
// Two ways to the same order:
// - full sort: for every node, the distances of all points and the index sort of all of
//   them (about npts·log npts work per node);
// - indexed (the default): the points are put into buckets once per run; for a node the
//   buckets are searched ring by ring outwards and only the points that are certainly the
//   nearest are sorted, as far as the selection needs them. Where points lie at equal
//   distance and their order could change the selection, the index sort itself is run
//   (only as far as those positions), so the result is identical to the full sort's order.
//
// A selection walks the order with visit_nearest_first() below.
#pragma once

#include <cmath>
#include <vector>

#include "common/grid.h"
#include "gridding/files.h"
#include "gridding/sectors.h"

namespace gridding {

// Distance of a data point from a node: the square root of dx² + dy² formed in double
// precision and rounded to single precision, the key every selection sorts by.
inline float distance(float x, float y, float xp, float yp) {
  const double dx = static_cast<double>(x) - xp;
  const double dy = static_cast<double>(y) - yp;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Squared distance of a data point from a centre: dx² + dy² formed in double precision
// and rounded to single precision, the key of tringrid's neighbour choice.
inline float squared_distance(float x, float y, float xp, float yp) {
  const double dx = static_cast<double>(x) - xp;
  const double dy = static_cast<double>(y) - yp;
  return static_cast<float>(dx * dx + dy * dy);
}

enum class Selection { full_sort, indexed };
// What the points are ordered by: distance() or squared_distance().
enum class Key { distance, squared_distance };

class DistanceOrder {
 public:
  // Built once per run from the points, which must stay unchanged while it is used.
  explicit DistanceOrder(const Points& points, Selection selection = Selection::indexed,
                         Key key = Key::distance);

  const Points& points() const { return points_; }
  Selection selection() const { return selection_; }

  // A new node: positions 1..npts of the order refer to this node from now on. `centre`
  // names a data point at the node that takes the key 1e30, so that it sorts after every
  // point less than 1e15 away (0 for none).
  void start(float xp, float yp, int centre = 0);

  // True when position pos exists (1 <= pos <= npts); makes it available.
  bool reach(int pos);
  // The point number at a reached position.
  int at(int pos) const { return pos <= resolved_ ? idx_(pos) : order_(pos); }
  // The last position of the group of points at the same distance that starts at pos and
  // whose order is not yet the index sort's own; pos itself when there is no such group.
  int group_end(int pos) const { return pos <= resolved_ ? pos : group_last_(pos); }
  // Puts the group that starts at pos into the index sort's order.
  void resolve(int pos);

  // Key of point p (its distance from the node), for every point at a reached position.
  float dist(int p) const { return dist_(p); }

  // True when the points come strictly by ascending distance, so that a selection may stop
  // as soon as no later point can change it. The full sort visits every point, as the
  // index sort leaves them, even when keys that are not numbers break the order.
  bool ascending() const { return fast_; }
  // The bounding box of the points (when ascending()).
  const Box& box() const { return box_; }

  // A checked order makes every walk of visit_nearest_first() check that it visits no
  // point twice, which a correct order never does: a group of equal keys split between two
  // batches would show here. Tests switch the check on; the builds with bounds checks have
  // it on for every order. An unchecked walk reads one flag before it starts.
  void check_every_walk() { check_walks_ = true; }
  bool checks_walks() const { return check_walks_; }
  // Starts a checked walk; visited(p) throws std::logic_error when the walk met p before.
  void begin_walk();
  void visited(int p);

 private:
  struct Candidate {
    float key;
    int point;
  };
  void build_index();
  float key_of(int p, float x, float y) const;
  void sort_all(int limit);
  void add_ring();
  void scan_cell(int cx, int cy);
  double certain_bound() const;

  const Points& points_;
  Selection selection_;
  Key key_;
  int npts_;

  // Buckets: a grid of ncx by ncy cells over the points' bounding box; the points of cell
  // c are cell_point_[cell_start_[c] .. cell_start_[c + 1] - 1], coordinates alongside.
  bool indexable_ = false;
  Box box_{};
  double x0_ = 0, y0_ = 0, cw_ = 1, ch_ = 1, extent_ = 0;
  int ncx_ = 1, ncy_ = 1;
  std::vector<int> cell_start_, cell_point_;
  std::vector<float> cell_x_, cell_y_;

  // The current node.
  float xp_ = 0, yp_ = 0;
  int centre_ = 0;
  bool fast_ = false;
  int ci_ = 0, cj_ = 0, ring_ = -1, last_ring_ = 0;
  double margin_ = 0;
  int known_ = 0;     // positions 1..known_ of order_ are known
  int resolved_ = 0;  // positions 1..resolved_ are taken from the index sort in idx_
  bool all_dist_ = false;
  common::Array1<float, 1, max_points> dist_;
  common::Array1<int, 1, max_points> idx_, order_, group_last_;
  std::vector<Candidate> pending_, batch_;

  // Checked walks: walk_mark_[p] is the number of the last walk that visited p.
#ifdef GWS_BOUNDS_CHECK
  bool check_walks_ = true;
#else
  bool check_walks_ = false;
#endif
  unsigned long walk_ = 0;
  std::vector<unsigned long> walk_mark_;
};

namespace detail {

// visit_nearest_first() with or without the check of every visit, so that an unchecked
// walk pays nothing for it.
template <bool checked, class Relevant, class Visit>
void walk_nearest_first(DistanceOrder& order, Relevant& relevant, Visit& visit) {
  for (int pos = 1; order.reach(pos);) {
    int last = order.group_end(pos);
    if (last > pos) {
      int count = 0;
      for (int q = pos; q <= last && count < 2; ++q) {
        if (relevant(order.at(q))) ++count;
      }
      if (count >= 2) {
        order.resolve(pos);
        last = pos;
      }
    }
    for (int q = pos; q <= last; ++q) {
      const int p = order.at(q);
      if constexpr (checked) order.visited(p);
      if (!visit(p)) return;
    }
    pos = last + 1;
  }
}

}  // namespace detail

// Visits the points of the current node nearest first, in the index sort's order, until
// `visit(p)` returns false. `relevant(p)` tells whether visiting p now could change the
// selection; visiting a point that is not relevant must change nothing. Points at equal
// distance are put into the index sort's order when two or more of them are relevant;
// otherwise their order cannot matter and they are visited as they come.
template <class Relevant, class Visit>
void visit_nearest_first(DistanceOrder& order, Relevant&& relevant, Visit&& visit) {
  if (order.checks_walks()) {
    order.begin_walk();
    detail::walk_nearest_first<true>(order, relevant, visit);
  } else {
    detail::walk_nearest_first<false>(order, relevant, visit);
  }
}

}  // namespace gridding
