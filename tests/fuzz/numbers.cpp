/*
 * Turns the fuzzer's bytes into the numbers and grid texts of model files. real() maps one byte to
 * a value by byte ranges: the exact default, decades around `typical`, plain values, negatives or
 * the limits of the type, then keeps it inside the type and fixes its sign as `sign` asks. level()
 * shifts a base by a fraction of a spread. Each grid builder reads its pattern byte first and then
 * the bytes of its values, so the bytes are used in the order the pattern asks for them.
 */
#include "tests/fuzz/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fuzz {

namespace {


// One byte picks the pattern, so cell() is called once, nx*ny times in row order, ny times, nx
// times, or twice followed by two bytes for the odd cell; a zero byte gives one value everywhere.
template <class Cell>
std::string patterned_grid(Numbers& n, int nx, int ny, Cell&& cell) {
  const GridText grid(nx, ny);
  switch (n.below(5)) {
    case 0: {
      const std::string all = cell();
      return grid([&](int, int) { return all; });
    }
    case 1:
      return grid([&](int, int) { return cell(); });
    case 2: {
      std::vector<std::string> rows;
      for (int j = 1; j <= ny; ++j) rows.push_back(cell());
      return grid([&](int, int j) { return rows[j - 1]; });
    }
    case 3: {
      std::vector<std::string> columns;
      for (int i = 1; i <= nx; ++i) columns.push_back(cell());
      return grid([&](int i, int) { return columns[i - 1]; });
    }
    default: {
      const std::string all = cell(), other = cell();
      // below(nx) gives 0 to nx-1, so the odd cell lies within 1..nx and 1..ny.
      const int oi = 1 + n.below(nx), oj = 1 + n.below(ny);
      return grid([&](int i, int j) { return i == oi && j == oj ? other : all; });
    }
  }
}

}  // namespace

double inside_type(double value, bool single) {
  const double largest =
      single ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
  if (value > largest) return largest;
  if (value < -largest) return -largest;
  return value;
}

double Numbers::real(double typical, Sign sign, bool single) {
  const unsigned k = byte();
  double value = typical;
  // Bytes 1 to 159 give (k-80)/20 decades: byte 1 gives -3.95, byte 159 gives +3.95, and byte 80
  // gives `typical` exactly.
  if (k == 0) {
    value = typical;
  } else if (k < 160) {
    // Within four decades, in steps of a twentieth of a decade.
    value = typical * std::pow(10.0, (static_cast<int>(k) - 80) / 20.0);
  } else if (k < 192) {
    // Far beyond: twelve decades either way.
    value = typical * std::pow(10.0, (static_cast<int>(k) - 176) * 0.75);
  } else if (k < 208) {
    // Bytes 192 to 207 pick each plain value twice: for example, 192 and 200 both give 0.0.
    const double special[] = {0.0, 1.0, 0.5, 2.0, 0.1, 10.0, 1e-6, 1e6};
    value = special[k % 8];
  } else if (k < 240) {
    // Bytes 208 to 223 give -4 to -1.5 decades. Bytes 224 to 239 give -1.33 to +1.17 decades and
    // are negated.
    value = typical * std::pow(10.0, (static_cast<int>(k) - 232) / 6.0);
    if (k >= 224) value = -value;
  } else {
    // At the limits of the type: the largest values, values whose squares or products
    // leave it, the smallest normal and subnormal ones, either sign.
    const double largest = single ? std::numeric_limits<float>::max()
                                  : std::numeric_limits<double>::max();
    const double smallest = single ? std::numeric_limits<float>::denorm_min()
                                   : std::numeric_limits<double>::denorm_min();
    const double tiny = single ? std::numeric_limits<float>::min()
                               : std::numeric_limits<double>::min();
    // Bytes 240 to 247 pick one entry each, and bytes 248 to 255 give the same entries negated.
    const double limits[] = {largest,      largest / 10, std::sqrt(largest), largest / 1e8,
                             tiny,         smallest,     smallest * 1000,    1 / std::sqrt(largest)};
    value = limits[k % 8];
    if (k >= 248) value = -value;
  }
  value = inside_type(value, single);
  // A 0 (from a plain value) becomes `typical` for `positive`, while `non_negative` keeps it; a
  // negative value is flipped for both.
  if (sign == Sign::positive && !(value > 0)) value = value < 0 ? -value : typical;
  if (sign == Sign::non_negative && value < 0) value = -value;
  return value;
}

double Numbers::level(double base, double spread, bool single) {
  const unsigned k = byte();
  if (k == 0) return base;
  // Bytes 1 to 200 step by a hundredth of the spread, from -0.99 to +1.0 spreads; byte 100 gives
  // `base`. A byte above 200 also reads a byte for real().
  if (k <= 200) return base + (static_cast<int>(k) - 100) / 100.0 * spread;
  return inside_type(base + real(spread, Sign::any, single), single);
}

std::string text(double value) {
  char buf[64];
  // Without a format, to_chars writes the shortest text that reads back as the same double.
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return std::string(buf, end);
}

std::string real_grid(Numbers& n, int nx, int ny, double typical, Sign sign, bool single) {
  return patterned_grid(n, nx, ny, [&] { return text(n.real(typical, sign, single)); });
}

std::string level_grid(Numbers& n, int nx, int ny, double base, double spread, bool single) {
  return patterned_grid(n, nx, ny, [&] { return text(n.level(base, spread, single)); });
}

std::string sparse_grid(Numbers& n, int nx, int ny, double typical, Sign sign, bool single) {
  const GridText grid(nx, ny);
  switch (n.below(4)) {
    case 0:
      return grid([](int, int) { return std::string("0"); });
    case 1: {
      const std::string all = text(n.real(typical, sign, single));
      return grid([&](int, int) { return all; });
    }
    case 2:
      // Each cell reads one byte, plus the bytes of a value when that byte is 160 or more. For
      // even bytes, 96 of 256 cells get a value.
      return grid([&](int, int) {
        return n.byte() < 160 ? std::string("0") : text(n.real(typical, sign, single));
      });
    default: {
      const std::string value = text(n.real(typical, sign, single));
      const int oi = 1 + n.below(nx), oj = 1 + n.below(ny);
      return grid([&](int i, int j) { return i == oi && j == oj ? value : std::string("0"); });
    }
  }
}

}  // namespace fuzz
