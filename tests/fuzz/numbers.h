// The numbers of a model target's input: the fuzzer's bytes, read front to back, choose
// every count, switch and value of a model whose shape is fixed. An input that is used up
// reads as zero bytes, and a zero byte chooses the default: the empty input is a plain,
// valid model, and a short change of the bytes changes one value of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Which values a quantity may take: `positive` never gives 0 or a negative value,
// `non_negative` gives 0 at times, `any` gives either sign.
enum class Sign { positive, non_negative, any };

class Numbers {
 public:
  Numbers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next byte; 0 once the input is used up.
  unsigned byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  // One of the options; the first for a zero byte.
  template <class T>
  T choose(const std::vector<T>& options) {
    return options[byte() % options.size()];
  }
  int choose(std::initializer_list<int> options) { return choose(std::vector<int>(options)); }

  // 0..n-1; 0 for a zero byte.
  int below(int n) { return static_cast<int>(byte() % static_cast<unsigned>(n)); }

  // A value of the size of `typical` (> 0), which a zero byte gives exactly: mostly within
  // four decades of it, at times far beyond (up to twelve decades), a plain value such as
  // 0, 1 or 1e6, or a value at the limits of the type (the largest, one whose square
  // leaves the type, the smallest normal and subnormal ones), as `sign` allows. `single`:
  // the value must fit single precision. The limits show whether the programs tell of
  // results that leave the type.
  double real(double typical, Sign sign, bool single = false);

  // A level such as a head or an elevation: `base` for a zero byte, mostly within `spread`
  // of it, at times far beyond.
  double level(double base, double spread, bool single = false);

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Keeps a value inside what the type can read (a sum or product of values at the limits
// may leave it): a model file holds finite numbers only.
double inside_type(double value, bool single = false);

// A value as a model file gives it, read back as the same double: 0.001, 2.5e+17.
std::string text(double value);

// Values of a grid, one line per row, top row first.
class GridText {
 public:
  GridText(int nx, int ny) : nx_(nx), ny_(ny) {}

  // Fills the grid with the values of `value(i, j)` (row j, column i) and returns the text.
  template <class Value>
  std::string operator()(Value&& value) const {
    std::string out;
    for (int j = 1; j <= ny_; ++j) {
      for (int i = 1; i <= nx_; ++i) out += (i > 1 ? " " : "") + value(i, j);
      out += '\n';
    }
    return out;
  }

 private:
  int nx_, ny_;
};

// A grid of reals of which the bytes choose the pattern: one value everywhere, a value per
// cell, per row or per column, or one value with a single other cell.
std::string real_grid(Numbers& n, int nx, int ny, double typical, Sign sign, bool single = false);

// A grid that is mostly 0: all zeros, one value everywhere, a few cells or a single cell.
std::string sparse_grid(Numbers& n, int nx, int ny, double typical, Sign sign,
                        bool single = false);

// A grid of levels (level()), chosen like real_grid.
std::string level_grid(Numbers& n, int nx, int ny, double base, double spread,
                       bool single = false);

}  // namespace fuzz
