#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "common/run_files.h"
#include "common/textout.h"
#include "tests/support/run.h"

namespace {

using namespace common;

TEST(FreeFormatWrite, SinglePrecisionForms) {
  const std::vector<std::pair<float, const char*>> cases = {
      {1.0f, "1.00000000"},
      {-1.5f, "-1.50000000"},
      {0.1f, "0.100000001"},            // lower bound of the fixed-point form
      {0.099999994f, "9.99999940E-02"},  // just below it
      {123.456f, "123.456001"},
      {999999936.0f, "999999936."},      // largest float below 1e9: nine digits, no decimals
      {1e9f, "1.00000000E+09"},
      {0.0f, "0.00000000E+00"},          // zero in exponent form
      {1e-5f, "9.99999975E-06"},
      {-3.0e38f, "-3.00000001E+38"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(free_real(value), text) << value;
}

TEST(FreeFormatWrite, DoublePrecisionForms) {
  const std::vector<std::pair<double, const char*>> cases = {
      {1.0, "1.000000000000000"},
      {0.1, "0.1000000000000000"},
      {-0.0999, "-9.990000000000000E-02"},
      {86400.0 * 364, "31449600.00000000"},
      {9999999999999998.0, "9999999999999998."},
      {1e16, "1.000000000000000E+16"},
      {0.0, "0.000000000000000E+00"},
      {-0.0, "0.000000000000000E+00"},  // a zero carries no sign
      {1e100, "1.000000000000000E+100"},
      {-1.0000000200408773e+20, "-1.000000020040877E+20"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(free_real(value), text) << value;
}

TEST(FreeFormatWrite, RecordsSetItemsOffBySingleBlanks) {
  EXPECT_EQ(free_record("ZEBDATA-2"), " ZEBDATA-2");
  EXPECT_EQ(free_record(3), " 3");
  EXPECT_EQ(free_record(-12, 7), " -12 7");
  EXPECT_EQ(free_record("a", "b", 1, "c", 2.0f), " ab 1 c 2.00000000");
  EXPECT_EQ(free_record(), " ");
}

TEST(FixedFields, FormsWidthsAndOverflow) {
  struct Case {
    std::string got, want;
  };
  const std::vector<Case> cases = {
      {fmt_int(7, 3), "  7"},
      {fmt_int(-12, 3), "-12"},
      {fmt_int(1234, 3), "***"},
      {fmt_fixed(0.5, 12, 6), "    0.500000"},
      {fmt_fixed(-0.5, 9, 6), "-0.500000"},
      {fmt_fixed(-0.5, 8, 6), "-.500000"},  // the leading zero gives way in a tight field
      {fmt_fixed(99999.999999, 12, 6), "99999.999999"},
      {fmt_fixed(100000.0, 12, 6), "************"},
      {fmt_fixed(-10000.0, 12, 6), "************"},
      {fmt_fixed(1.5, 12, 3), "       1.500"},
      {fmt_exp(12.345, 12, 5), " 1.23450E+01"},
      {fmt_exp(0.0, 12, 4), "  0.0000E+00"},
      {fmt_exp(-0.0, 12, 4), "  0.0000E+00"},
      {fmt_frac_exp(-0.0, 12, 4), "  0.0000E+00"},
      {fmt_fixed(-0.0, 9, 6), " 0.000000"},
      {fmt_fixed(-1e-9, 9, 6), "-0.000000"},  // a negative value keeps its sign
      {fmt_exp(1.23456e-3, 12, 4), "  1.2346E-03"},
      {fmt_exp(-98.7654, 12, 5), "-9.87654E+01"},
      {fmt_exp(123.45678, 15, 7), "  1.2345678E+02"},
      {fmt_exp(-0.45, 15, 7), " -4.5000000E-01"},
      {fmt_exp(1e100, 12, 5), " 1.00000+100"},
      {fmt_exp(-1e25, 15, 5), "   -1.00000E+25"},
      {fmt_frac_exp(12.345, 12, 5), " 0.12345E+02"},
      {fmt_frac_exp(12.5, 12, 4), "  0.1250E+02"},
      {fmt_frac_exp(0.0, 18, 10), "  0.0000000000E+00"},
      {fmt_frac_exp(-12.345, 11, 5), "-.12345E+02"},
      {fmt_frac_exp(-12.345, 10, 5), "**********"},
      {fmt_frac_exp(1e-120, 12, 5), " 0.10000-119"},
      {fmt_fixed(std::nan(""), 12, 6), "         NaN"},
      {fmt_exp(-INFINITY, 12, 4), "   -Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FixedFields, WentDryLineFromItsFields) {
  const std::string line = "(Node [" + fmt_int(12, 3) + "," + fmt_int(7, 3) +
                           "] went dry); HEAD=" + fmt_exp(98.7654, 12, 5) + " Bottom=" +
                           fmt_exp(100.0, 12, 5);
  EXPECT_EQ(line, "(Node [ 12,  7] went dry); HEAD= 9.87654E+01 Bottom= 1.00000E+02");
}

// The digits of every form are those that printf's correctly rounded %e conversion gives.
TEST(FreeFormatWrite, DigitsAgreeWithPrintf) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-320, 300);
  for (int k = 0; k < 20000; ++k) {
    const double value = mantissa(rng) * std::pow(10.0, exponent(rng));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.15E", value);
    const std::string text = common::fmt_exp(value, 40, 15);
    // fmt_exp writes E+dd for two-digit exponents and drops the E for three.
    std::string printf_form = expected;
    const auto e = printf_form.find('E');
    if (printf_form.size() - e == 5) printf_form.erase(e, 1);
    ASSERT_EQ(text.substr(text.find_first_not_of(' ')), printf_form) << value;
  }
}

// Every free-format number reads back as the value rounded to its significant digits by
// printf: single precision to 9, double precision to 16.
TEST(FreeFormatWrite, ReadsBackAsPrintfRounds) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-40, 40);
  char expected[64];
  for (int k = 0; k < 20000; ++k) {
    const double value = mantissa(rng) * std::pow(10.0, exponent(rng));
    std::snprintf(expected, sizeof expected, "%.15e", value);
    ASSERT_EQ(std::strtod(free_real(value).c_str(), nullptr), std::strtod(expected, nullptr))
        << value << " " << free_real(value);
    const float single = static_cast<float>(value);
    std::snprintf(expected, sizeof expected, "%.8e", static_cast<double>(single));
    ASSERT_EQ(std::strtod(free_real(single).c_str(), nullptr), std::strtod(expected, nullptr))
        << single << " " << free_real(single);
  }
}

// An output file is checked without changing anything: an existing file keeps its bytes, a
// new name leaves no file behind, and a link to a file not yet there stays. A file that
// cannot be created gives the error of creating it.
TEST(OutputFile, CheckedWithoutChangingAnything) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::write_file(dir / "old.out", "kept\n");
  fs::create_symlink(dir / "target.out", dir / "link.out");
  common::RunFiles files;
  for (const char* name : {"old.out", "new.out", "link.out"}) {
    files.writes(name, (dir / name).string() + "   ");
  }
  files.check();
  EXPECT_EQ(test::read_file(dir / "old.out"), "kept\n");
  EXPECT_FALSE(fs::exists(dir / "new.out"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.out"));

  for (const std::string& name : {(dir / "no" / "x.out").string(), std::string("   "),
                                  dir.path().string()}) {
    std::string checked, created;
    try {
      common::RunFiles files;
      files.writes("output", name);
      files.check();
    } catch (const common::InputError& e) {
      checked = e.message();
    }
    try {
      common::OutFile file(name);
    } catch (const common::InputError& e) {
      created = e.message();
    }
    EXPECT_NE(checked.find(": the file cannot be created"), std::string::npos) << name;
    EXPECT_EQ(checked, created);
  }
}

// A pipe is never probed: opening it for writing would wait for a reader, and a reader that
// came would see the probe's end of file and leave before the run writes.
TEST(OutputFile, PipeIsNotProbed) {
  test::TempDir dir;
  const std::string fifo = (dir / "out.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto checked = std::async(std::launch::async, [&] {
    common::RunFiles files;
    files.writes("output", fifo);
    files.check();
  });
  if (checked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the check opened the pipe";
    close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));  // lets the waiting open go on
  }
  checked.get();
}

// Records of a run's progress reach the file within about a second while the file stays
// open, as whole lines; the rest of the buffer goes at the close.
TEST(OutputFile, ProgressRecordsReachTheFileWhileItIsOpen) {
  test::TempDir dir;
  common::OutFile file((dir / "steps.out").string(), common::OutFile::Delivery::within_a_second);
  file.record(" 1 0.5");
  file.record(" 2 0.25");
  std::string seen;
  for (int wait = 0; wait < 100 && seen.size() < 15; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = test::read_file(dir / "steps.out");
  }
  EXPECT_EQ(seen, " 1 0.5\n 2 0.25\n");
  file.record(" 3 0.125");
  file.close();
  EXPECT_EQ(test::read_file(dir / "steps.out"), " 1 0.5\n 2 0.25\n 3 0.125\n");
}

}  // namespace
