#include "gridding/files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "common/error.h"
#include "common/run_files.h"
#include "common/textout.h"

namespace gridding {

namespace {

constexpr int values_per_line = 500;
constexpr int field_width = 16;

// Powers of ten that fit 64 bits, and of five that leave room for a 24-bit factor.
template <std::size_t count>
constexpr std::array<std::uint64_t, count> powers(std::uint64_t base) {
  std::array<std::uint64_t, count> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < count; ++k) p[k] = p[k - 1] * base;
  return p;
}
constexpr auto power10 = powers<20>(10);
constexpr auto power5 = powers<18>(5);
static_assert(power5.back() < (std::uint64_t{1} << 40));

// q = n / d rounded half to even.
std::uint64_t rounded_quotient(std::uint64_t n, std::uint64_t d) {
  const std::uint64_t q = n / d;
  const std::uint64_t r = n - q * d;
  return q + ((r > d - r) | ((r == d - r) & q & 1));
}

// n / 2^shift rounded half to even, 0 < shift < 64.
std::uint64_t rounded_shift(std::uint64_t n, int shift) {
  const std::uint64_t q = n >> shift;
  const std::uint64_t r = n & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return q + ((r > half) | ((r == half) & q & 1));
}

// The eight significant digits of |value| times 10^(exponent - 7), the exact binary value
// rounded half to even as fmt_exp rounds it, worked in 64-bit integers: value = m·2^e and
// the digits are m·5^k·2^(e+k) or m·2^e / 10^-k with k = 7 - exponent. False for a value
// that is zero, subnormal, not finite, or so small or large that the integers would not
// fit; fmt_exp writes those.
bool exact_digits(float value, std::uint64_t& digits, int& exponent) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7fffffffu;
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased == 255) return false;
  const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
  const int e = biased - 150;
  // The decimal exponent from the binary one, within one of the truth; corrected below.
  exponent = ((e + 23) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 7 - exponent;
    if (k >= 0) {
      if (k >= static_cast<int>(power5.size())) return false;
      const std::uint64_t n = m * power5[k];
      const int shift = -(e + k);
      if (shift >= 64) return false;
      if (shift > 0) {
        digits = rounded_shift(n, shift);
      } else {
        if (-shift >= 64 || n > (UINT64_MAX >> -shift)) return false;
        digits = n << -shift;
      }
    } else {
      if (-k >= static_cast<int>(power10.size()) || e < 0 || e > 40) return false;
      digits = rounded_quotient(m << e, power10[-k]);
    }
    if (digits >= power10[8]) {
      ++exponent;
    } else if (digits < power10[7]) {
      --exponent;
    } else {
      return true;
    }
  }
  return false;
}

// "00", "01", .. "99".
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int k = 0; k < 100; ++k) {
    pairs[2 * k] = static_cast<char>('0' + k / 10);
    pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}();

void put_pair(char* at, std::uint64_t two_digits) {
  at[0] = digit_pairs[2 * two_digits];
  at[1] = digit_pairs[2 * two_digits + 1];
}

[[noreturn]] void beyond_capacity(const common::TextInput& in, const std::string& what) {
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(in.name(), in.line_number(), what));
}

// A count read from a file: not negative and within its capacity.
void check_count(const common::TextInput& in, int count, int capacity, const char* what) {
  if (count < 0) {
    beyond_capacity(in, std::string(what) + " " + std::to_string(count) + " is negative");
  }
  if (count > capacity) {
    beyond_capacity(in, std::string(what) + " " + std::to_string(count) +
                            " exceeds the capacity of " + std::to_string(capacity));
  }
}

// The point records after the counted ones: reads of three reals, as a larger count would
// read them, up to the end of the file or the first read that gives none (a line of text,
// or one ended by a slash before its third value).
long long further_point_records(common::TextInput& in) {
  long long count = 0;
  float x = 0, y = 0, z = 0;
  try {
    while (!in.at_end()) {
      common::ListRead read = in.read();
      read.item(x, "x").item(y, "y").item(z, "z");
      if (read.ended_by_slash()) break;
      ++count;
    }
  } catch (const common::InputError&) {
    // The end of the file within a read, or a value that is no real: no further record.
  }
  return count;
}

}  // namespace

FileNames read_file_names(common::TextInput& answers) {
  FileNames names;
  names.points = answers.read_file_name(file_name_length, "point file name");
  names.grid_definition = answers.read_file_name(file_name_length, "grid definition file name");
  names.grid_values = answers.read_file_name(file_name_length, "grid value file name");
  names.run_files.reads("point file", names.points);
  names.run_files.reads("grid definition file", names.grid_definition);
  names.run_files.writes("grid value file", names.grid_values);
  names.run_files.check();
  return names;
}

void read_points(std::string_view file_name, Points& points, const common::Warnings& warn) {
  common::TextInput in = common::TextInput::open_required(file_name);
  int npts = 0;
  in.read_one(npts, "number of points");
  const int count_line = in.line_number();
  check_count(in, npts, max_points, "number of points");
  for (int p = 1; p <= npts; ++p) {
    in.read().item(points.x(p), "x").item(points.y(p), "y").item(points.z(p), "z");
  }
  points.npts = npts;
  const long long further = further_point_records(in);
  if (further == 0) return;
  const bool one = further == 1;
  std::string what = "the number of points is " + std::to_string(npts) + ", but " +
                     common::counted(further, "further point record") +
                     (one ? " follows and is not read; " : " follow and are not read; ");
  if (npts + further <= max_points) {
    what += "raise the number of points to " + std::to_string(npts + further) + " to use " +
            (one ? "it" : "them");
  } else {
    what += "the programs read at most " + std::to_string(max_points) + " points";
  }
  warn(in.name(), count_line, what);
}

void read_grid_definition(std::string_view file_name, int axis_capacity, GridDefinition& grid) {
  common::TextInput in = common::TextInput::open_required(file_name);
  int nx = 0, ny = 0;
  in.read().item(nx, "number of grid x coordinates").item(ny, "number of grid y coordinates");
  check_count(in, nx, axis_capacity, "number of grid x coordinates");
  check_count(in, ny, axis_capacity, "number of grid y coordinates");
  if (static_cast<long long>(nx) * ny > max_nodes) {
    beyond_capacity(in, "grid of " + std::to_string(nx) + " by " + std::to_string(ny) +
                            " nodes exceeds the capacity of " + std::to_string(max_nodes) +
                            " nodes");
  }
  for (int i = 1; i <= nx; ++i) in.read_one(grid.xg(i), "grid x coordinate");
  for (int j = 1; j <= ny; ++j) in.read_one(grid.yg(j), "grid y coordinate");
  grid.nx = nx;
  grid.ny = ny;
}

void grid_value_field(float value, char* field) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!exact_digits(value, digits, exponent)) {
    field[0] = ' ';
    const std::string text = common::fmt_exp(value, 15, 7);
    text.copy(field + 1, 15);
    return;
  }
  // Fast path of fmt_exp with the same characters: "  -d.dddddddE+dd", one digit before
  // the point and two in the exponent for every value that gets here.
  const std::uint64_t first = digits / 10000000, rest = digits % 10000000;
  const std::uint64_t upper = rest / 10000, lower = rest % 10000;
  field[0] = ' ';
  field[1] = ' ';
  field[2] = value < 0 ? '-' : ' ';
  field[3] = static_cast<char>('0' + first);
  field[4] = '.';
  field[5] = static_cast<char>('0' + upper / 100);
  put_pair(field + 6, upper % 100);
  put_pair(field + 8, lower / 100);
  put_pair(field + 10, lower % 100);
  field[12] = 'E';
  field[13] = exponent < 0 ? '-' : '+';
  put_pair(field + 14, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent));
}

void write_grid_values(common::OutFile out, const GridDefinition& grid, const NodeValues& zg) {
  out.free(grid.nx, grid.ny);
  std::string line;
  for (int j = 1; j <= grid.ny; ++j) {
    // Every row starts a line, an empty one for a grid without columns.
    int i = 1;
    do {
      const int count = std::min(values_per_line, grid.nx - i + 1);
      line.resize(static_cast<std::size_t>(field_width) * count);
      for (int k = 0; k < count; ++k) {
        grid_value_field(zg(node_position(i + k, j, grid.nx)), &line[field_width * k]);
      }
      out.record(line);
      i += values_per_line;
    } while (i <= grid.nx);
  }
  out.close();
}

std::string progress_record(int j, int ny, int width) {
  return "+Gridding..." + common::fmt_int(100LL * j / ny, width) + "%";
}

}  // namespace gridding
