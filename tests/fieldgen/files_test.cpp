#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "common/error.h"
#include "fieldgen/routines.h"
#include "tests/support/run.h"

namespace {

TEST(RealizationName, DotAndNumberAtTheFirstBlanks) {
  const std::string stem80(80, 'x');
  const struct {
    std::string stem;
    long long k;
    std::string name;
  } cases[] = {
      {"field", 1, "field.1"},
      {"field", 10, "field.10"},
      {"field", 100, "field.100"},
      {"field", 999, "field.999"},
      // Numbers of four digits and more are written in full.
      {"field", 1000, "field.1000"},
      {"field", 2147483647, "field.2147483647"},
      // A quoted stem with a blank: the dot takes the first blank, the number the next.
      {"a b", 1, "a.b1"},
      {"dir/k", 3, "dir/k.3"},
      // Stems that leave no room in the 80 characters: the name grows.
      {stem80, 1, stem80 + ".1"},
      {stem80.substr(1), 12, stem80.substr(1) + ".12"},
      {stem80.substr(3), 1000, stem80.substr(3) + ".1000"},
      {stem80.substr(2), 7, stem80.substr(2) + ".7"},
      // A stem longer than its field is whole.
      {stem80 + "yz", 1, stem80 + "yz.1"},
      {stem80 + "y z", 12, stem80 + "y.z12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fieldgen::realization_name(common::name_field(c.stem, 80), c.k), c.name) << c.stem;
  }
}

std::unique_ptr<fieldgen::State> answers(const std::string& text) {
  std::istringstream in(text);
  common::TextInput input(in, "console answer");
  auto s = std::make_unique<fieldgen::State>();
  fieldgen::read_answers(input, *s);
  return s;
}

TEST(ConsoleAnswers, EightFreeFormatReadsInOrder) {
  auto s = answers(
      "perm  output stem\n3 realizations\n-4.5\n0.5\n0.25\n1D-1\n150\n2, rows\n");
  EXPECT_EQ(s->out_stem, common::fit("perm", 80));
  EXPECT_EQ(s->nreal, 3);
  EXPECT_EQ(s->log_mean, -4.5);
  EXPECT_EQ(s->log_std, 0.5);
  EXPECT_EQ(s->corr_x, 0.25);
  EXPECT_EQ(s->corr_y, 0.1);
  EXPECT_EQ(s->nx, 150);
  EXPECT_EQ(s->ny, 2);
  EXPECT_EQ(answers("'a b'\n1\n0\n1\n0\n0\n2\n2\n")->out_stem, common::fit("a b", 80));
}

TEST(ConsoleAnswers, GridCountOutsideTwoTo150IsAnInputError) {
  const std::string head = "f\n1\n0\n1\n0.1\n0.1\n";
  const struct {
    std::string counts;
    std::string message;
  } cases[] = {
      {"1\n10\n", "console answer, line 7: expected an integer from 2 to 150 (number of columns), found \"1\""},
      {"151\n10\n", "console answer, line 7: expected an integer from 2 to 150 (number of columns), found \"151\""},
      {"10\n0\n", "console answer, line 8: expected an integer from 2 to 150 (number of rows), found \"0\""},
      {"10\n-3\n", "console answer, line 8: expected an integer from 2 to 150 (number of rows), found \"-3\""},
  };
  for (const auto& c : cases) {
    try {
      answers(head + c.counts);
      ADD_FAILURE() << "no error for " << c.counts;
    } catch (const common::InputError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// Single precision holds values up to 3.40282347e38, whose base-10 logarithm is 38.53184.
// The logarithms of n cells with sample standard deviation s reach at least s / sqrt(n)
// above their mean: on 2 by 2 cells with a mean of 0, s may be at most 2 * 38.53184.
TEST(ConsoleAnswers, LogarithmThatSinglePrecisionCannotHoldIsAnInputError) {
  const auto run = [](const std::string& mean, const std::string& std) {
    return answers("f\n1\n" + mean + "\n" + std + "\n0\n0\n2\n2\n");
  };
  const std::string mean_rule =
      "mean of the base-10 logarithm must be a number at most 38.5318 (the logarithm of the "
      "largest single-precision value), found ";
  const std::string not_a_number = "expected a real number ";
  const std::string spread_rule =
      "standard deviation of the base-10 logarithm must be at most 77.0637 in magnitude with "
      "a mean of 0 on 2 by 2 cells (beyond it some value exceeds single precision), found ";
  const struct {
    std::string mean, std, message;
  } stops[] = {
      {"38.5319", "0", "console answer, line 3: " + mean_rule + "38.5319"},
      {"40", "0.5", "console answer, line 3: " + mean_rule + "40"},
      {"inf", "0", "console answer, line 3: " + not_a_number + "(mean of the base-10 "
                   "logarithm), found \"inf\""},
      {"nan", "0", "console answer, line 3: " + not_a_number + "(mean of the base-10 "
                   "logarithm), found \"nan\""},
      {"0", "nan", "console answer, line 4: " + not_a_number + "(standard deviation of the "
                   "base-10 logarithm), found \"nan\""},
      {"0", "-inf", "console answer, line 4: " + not_a_number + "(standard deviation of the "
                    "base-10 logarithm), found \"-inf\""},
      {"0", "77.07", "console answer, line 4: " + spread_rule + "77.07"},
      {"0", "-77.07", "console answer, line 4: " + spread_rule + "-77.07"},
      {"0", "1e308", "console answer, line 4: " + spread_rule + "1e+308"},
  };
  for (const auto& c : stops) {
    try {
      run(c.mean, c.std);
      ADD_FAILURE() << "no error for " << c.mean << " " << c.std;
    } catch (const common::InputError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // Just within; and means so far below 0 that these spreads pass the answers (a
  // realization may still stop).
  const std::pair<const char*, const char*> kept[] = {
      {"38.5318", "0"}, {"0", "77.06"}, {"0", "-77.06"}, {"-1e308", "1e300"}, {"-1e308", "1e308"}};
  for (const auto& [mean, std] : kept) EXPECT_NO_THROW(run(mean, std)) << mean << " " << std;
}

TEST(Coordinates, RunningCountTimesTheReciprocal) {
  fieldgen::Coordinates x;
  fieldgen::fill_coordinates(x, 2);
  EXPECT_EQ(x(1), 0.0);
  EXPECT_EQ(x(2), 1.0);
  fieldgen::fill_coordinates(x, 150);
  EXPECT_EQ(x(1), 0.0);
  EXPECT_EQ(x(76), 75.0 * (1.0 / 149.0));
  EXPECT_NEAR(x(150), 1.0, 1e-15);
}

TEST(RealizationFile, ValuesBeyondSinglePrecisionStopValuesBelowItAreCounted) {
  fieldgen::Field field;
  // The largest single-precision value is 3.40282347e38; a double rounds to it up to the
  // midpoint 3.40282357e38 before the next step, infinity. The smallest is 1.4e-45; half of
  // it and less round to 0.
  const double inf = std::numeric_limits<double>::infinity();
  const double within[6] = {3.4e38, 3.4028235e38, 1e-45, 7.1e-46, 7e-46, 0.0};
  for (int c = 0; c < 6; ++c) field(c % 3 + 1, c / 3 + 1) = within[c];
  EXPECT_EQ(fieldgen::check_single_precision(field, 3, 2, 1, "r.1"), 2);

  const double beyond[6] = {1.0, 3.4028236e38, inf, std::nan(""), -inf, 1e-50};
  for (int c = 0; c < 6; ++c) field(c % 3 + 1, c / 3 + 1) = beyond[c];
  try {
    fieldgen::check_single_precision(field, 3, 2, 7, "r.7");
    ADD_FAILURE() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(e.message(),
              "r.7: 4 of the 6 values of realization 7 lie beyond single precision (above "
              "3.40282347E+38), so the file is not written; a lower mean or standard "
              "deviation of the base-10 logarithm keeps them within it");
  }
}

TEST(RealizationFile, CountsThenOneFreeFormatLinePerRow) {
  fieldgen::Field field;
  const double values[2][3] = {{1.0, 0.1, 123456789.0}, {2.5e-7, 1e9, 1.0 / 3.0}};
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) field(i, j) = values[j - 1][i - 1];
  test::TempDir dir;
  {
    common::OutFile file((dir / "r.1").string());
    fieldgen::write_realization(file, field, 3, 2);
    file.close();
  }
  EXPECT_EQ(test::read_file(dir / "r.1"),
            "   3   2\n"
            " 1.00000000 0.100000001 123456792.\n"
            " 2.49999999E-07 1.00000000E+09 0.333333343\n");
}

}  // namespace
