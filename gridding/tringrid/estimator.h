// tringrid's estimator: smooth interpolation of scattered data with quintic
// polynomials over a triangulation of the data points.
//
// The routines work on the caller's integer and real work arrays, laid out by idbvip, and
// count their entries from 1 as the layout does. Coordinates, values, derivatives and
// results are single precision; every expression is evaluated in double precision and
// rounded where its result is stored.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/console.h"
#include "common/grid.h"

namespace tringrid {

// Data points the kept tables are sized for (the gridding programs' capacity).
inline constexpr int max_points = 2000;
// Most neighbour points per data point for the derivative estimate.
inline constexpr int max_neighbours = 30;
// Most triangles of max_points points.
inline constexpr int max_triangles = 2 * max_points - 5;

// A 1-based view of a part of a work array; the sanitizer build checks every index.
template <class T>
class Slice {
 public:
  Slice() = default;
  Slice(T* first, int size) : first_(first), size_(size) {}
  // A read-only view of a writable one.
  template <class U>
    requires std::is_same_v<const U, T> && (!std::is_same_v<U, T>)
  Slice(const Slice<U>& other) : first_(other.data()), size_(other.size()) {}
  // Entries first .. first + size - 1 of a whole work array, cut to what the array holds.
  static Slice of(std::span<T> whole, int first, int size) {
    const int held = static_cast<int>(whole.size()) - (first - 1);
    if (held <= 0) return Slice();
    return Slice(whole.data() + (first - 1), size < held ? size : held);
  }

  T& operator()(int i) const {
#ifdef GWS_BOUNDS_CHECK
    if (i < 1 || i > size_) common::index_out_of_range(i, 1, size_);
#endif
    return first_[i - 1];
  }
  int size() const { return size_; }
  T* data() const { return first_; }

 private:
  T* first_ = nullptr;
  int size_ = 0;
};

using Coords = Slice<const float>;

// The reference path scans all triangles, sorts all points and recomputes at every call;
// the fast path finds the same result, bit for bit, through an index or a kept table. The
// reference path stays for comparison.
enum class Path { fast, reference };

// Kept by idlctn between calls, with its record idlc.
struct Locator {
  int idlc = 0;  // 0: the section lists and boxes are rebuilt before the next search
  float xs1 = 0, xs2 = 0, ys1 = 0, ys2 = 0;  // section bounds
  std::array<int, 9> listed{};               // triangles listed per section
  int previous = 0;                          // code of the previous point, 0 for none
  // xmin, xmax, ymin, ymax of triangle t at 4t-3 .. 4t.
  common::Array1<float, 1, 4 * max_triangles> box;
  // Fast path: a finer grid of buckets over the data points, nx by ny buckets of width by
  // height from (x0, y0); bucket b lists, in ascending order, the triangles whose box
  // reaches into it, each with a copy of its box, at entries start[b] .. start[b+1]-1 of
  // `listed_in`. Rebuilt with the sections; unusable for data that are not finite.
  struct Listed {
    float xmin, xmax, ymin, ymax;
    int t;
  };
  struct Buckets {
    bool usable = false;
    double x0 = 0, y0 = 0, width = 1, height = 1;
    int nx = 1, ny = 1;
    std::vector<int> start;
    std::vector<Listed> listed_in;
  } buckets;
  // Fast path: every triangle with its vertices in table order, its box, the triangles
  // across its edges and the side value above which a point lies in it alone (walk.cpp).
  // Rebuilt with the sections; usable only where the triangles are shown to cover the
  // area inside the border once.
  struct Step {
    float x[3], y[3];
    float xmin, xmax, ymin, ymax;
    double alone;
    int across[3];  // across the edge from vertex k to the next one; 0 at the border
  };
  struct Walk {
    bool usable = false;
    std::vector<Step> triangle;  // triangle t at t - 1
    int last = 0;                // triangle of the last point the walk or search found
  } walk;
};

// The polynomial of one location code: reference point, transformation to the local
// coordinates u, v and the coefficients.
struct Polynomial {
  float x0 = 0, y0 = 0;                  // reference point
  float ap = 0, bp = 0, cp = 0, dp = 0;  // transformation to the local u, v
  std::array<std::array<float, 6>, 6> p{};  // p[j][k] multiplies u^j v^k
};

// Kept by idptip between calls, with its record idpi.
struct Interpolator {
  int idpi = 0;       // location code whose coefficients are held, 0 for none
  Polynomial held;    // its polynomial
  // Fast path: the polynomial of every triangle computed so far; forget() them whenever
  // the values or the derivative table change.
  std::vector<Polynomial> triangle;
  std::vector<bool> triangle_known;
  void forget() {
    idpi = 0;
    triangle_known.assign(triangle_known.size(), false);
  }
};

// The data, the triangulation and the derivative table as the locator and the
// interpolator read them.
struct Mesh {
  int ndp = 0;
  Coords xd, yd, zd;
  int ntri = 0;
  Slice<const int> tri_vtx;
  int nbrd = 0;
  Slice<const int> brd_seg;
  Slice<const float> pdrv;
};

// Program-wide records of the estimator.
struct State {
  // Kept by idbvip: the counts of the call (for its message) and of the last call with
  // mode 1.
  int md = 0, ncp = 0, ndp = 0, nip = 0;
  int ntri = 0, nbrd = 0;
  // The last call with mode 1 built the triangulation and the neighbour lists.
  bool prepared = false;
  // The derivative table in the real work array belongs to the current data.
  bool derivatives_current = false;
  // Output points whose polynomial gave no finite number, over all calls.
  long long points_without_number = 0;
  // The locator's tables and the derivatives depend on the data alone and are computed
  // once per data set. When set, every call rebuilds them as well (for comparison).
  bool recompute_each_call = false;
  // The path of every step, handed to each routine; the reference one is kept for
  // comparison.
  Path path = Path::fast;

  Locator locator;
  Interpolator interpolator;

  // What the last call took from its arguments for locating and interpolating, and the
  // arrays and counts it took them from: a call with the same ones uses them as they are
  // instead of laying out the work arrays again.
  struct Taken {
    const float *xd = nullptr, *yd = nullptr, *zd = nullptr;
    const int* iwork = nullptr;
    const float* rwork = nullptr;
    std::size_t iwork_size = 0, rwork_size = 0;
    int ncp = 0;
    Mesh mesh;
    Slice<int> sections, codes;
  } taken;
};

// One diagnostic of the estimator on the console: an empty line, the error record, the
// count record, the routine's name and an empty line.
void error_message(common::Console& console, std::string_view error, std::string_view counts,
                   std::string_view routine);

// Triangulation of the data points. On an error writes its message and sets ntri to 0.
// Work: edge flags 18*ndp integers, insertion order ndp integers, distances ndp reals.
void idtang(common::Console& console, int ndp, Coords xd, Coords yd, int& ntri,
            Slice<int> tri_vtx, int& nbrd, Slice<int> brd_seg, Slice<int> edge_flags,
            Slice<int> order, Slice<float> dist, Path path);

// 1 when the diagonal P3 P4 of the quadrilateral P1 P3 P2 P4 should give way to P1 P2.
int idxchg(Coords xd, Coords yd, int i1, int i2, int i3, int i4);

// Chooses ncp neighbour points for every data point. On an error writes its message and
// sets near_pts(1) to 0.
void idcldp(common::Console& console, int ndp, Coords xd, Coords yd, int ncp,
            Slice<int> near_pts, int method, int nsel, Path path);

// First and second partial derivatives zx, zy, zxx, zxy, zyy at every data point.
void idpdrv(int ndp, Coords xd, Coords yd, Coords zd, int ncp, Slice<const int> near_pts,
            Slice<float> pdrv);

// Location code of (x, y): a triangle, or the strip or wedge outside the border.
// `sections` is the locator's integer area of the integer work array.
void idlctn(Locator& locator, int ndp, Coords xd, Coords yd, int ntri,
            Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg, float x, float y,
            int& loc_code, Slice<int> sections, Path path);

// Value of the interpolating surface at (x, y) with location code loc_code.
void idptip(Interpolator& interpolator, Coords xd, Coords yd, Coords zd, int ntri,
            Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg,
            Slice<const float> pdrv, int loc_code, float x, float y, float& z, Path path);

// idlctn's work: the location code of (x, y).
int locate(Locator& locator, const Mesh& mesh, float x, float y, Slice<int> sections,
           Path path);

// idptip's work: the value at (x, y) with location code loc_code.
float interpolate(Interpolator& interpolator, const Mesh& mesh, int loc_code, float x, float y,
                  Path path);

// The estimator's entry: values zi at the output points (xi, yi) from the data points.
// md 1: new data and output points; 2: same data, new output points; 3: same data and
// output points, new values zd. zi is written only when the call gets to the
// interpolation.
void idbvip(common::Console& console, State& state, int md, int ncp, int ndp,
            std::span<const float> xd, std::span<const float> yd, std::span<const float> zd,
            int nip, std::span<const float> xi, std::span<const float> yi,
            std::span<float> zi, std::span<int> iwork, std::span<float> rwork, int method,
            int nsel);

}  // namespace tringrid
