/*
 * Runs the fieldgen program in fresh temporary directories, feeding console answers in a fixed
 * order (stem, number of realizations, mean and standard deviation of log10, correlation lengths
 * along x and y, columns, rows). Each test checks the exit status, the console and error streams,
 * and the set and contents of the files written. read_realization splits an output file into its
 * header, its rows and all its values, and files_in lists a directory sorted so that file sets
 * compare exactly. progress builds the cursor-positioned progress text expected on standard
 * output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

struct Realization {
  std::string header;
  std::vector<std::string> rows;
  std::vector<double> values;  // row by row
};

// The first line is the header and every later line is a row. Values are read with >>, so each
// row's parse stops at its first non-number, and values are appended in file order: for a 4-by-3
// field, values[5] is row 2, column 2.
Realization read_realization(const fs::path& path) {
  Realization r;
  std::istringstream in(test::read_file(path));
  std::getline(in, r.header);
  for (std::string line; std::getline(in, line);) {
    r.rows.push_back(line);
    std::istringstream row(line);
    for (double v; row >> v;) r.values.push_back(v);
  }
  return r;
}

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  // directory_iterator yields entries in no set order, so the names are sorted before they are
  // compared with the expected lists.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string progress(int k) {
  return "\x1b[9;20H GENERATING OF REALIZATION NUMBER:  " + std::to_string(k);
}

TEST(Fieldgen, CorrelatedRealizationsAreRepeatable) {
  // The unquoted stem ends at its first blank, so the files are named field.1 to field.3. The
  // answers ask for a log10 mean of -5, a standard deviation of 0.8, lengths 0.3 and 0.2, and 4
  // columns by 3 rows.
  const std::string answers = "field   output stem\n3\n-5.0\n0.8\n0.3\n0.2\n4\n3\n";
  test::TempDir dir;
  const auto run = test::run_program("fieldgen", dir.path(), answers);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // One progress line at row 9, column 21, each over the one before.
  EXPECT_EQ(run.out, progress(1) + "\r" + progress(2) + "\r" + progress(3) + "\n");
  EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"field.1", "field.2", "field.3"}));

  std::vector<std::string> first;
  for (int k = 1; k <= 3; ++k) {
    const auto path = dir / ("field." + std::to_string(k));
    first.push_back(test::read_file(path));
    const Realization r = read_realization(path);
    // Columns then rows, each right-aligned in four characters.
    EXPECT_EQ(r.header, "   4   3");
    ASSERT_EQ(r.rows.size(), 3u);
    for (const auto& row : r.rows) {
      EXPECT_EQ(row[0], ' ');
      EXPECT_EQ(row.find("  "), std::string::npos) << row;
    }
    ASSERT_EQ(r.values.size(), 12u);
    double mean = 0.0, sq = 0.0;
    // Averaged over all 12 cells.
    for (double v : r.values) mean += std::log10(v) / 12;
    for (double v : r.values) sq += std::pow(std::log10(v) - mean, 2);
    EXPECT_NEAR(mean, -5.0, 1e-6);
    // The divisor 11 (n - 1) is the sample form that the program's rescaling must match to 1e-6.
    EXPECT_NEAR(std::sqrt(sq / 11), 0.8, 1e-6);
  }
  // Realizations of one run must differ from each other.
  EXPECT_NE(first[0], first[1]);

  // A second run in the same directory must rewrite every file byte for byte, so the generator
  // starts from the same state on every run.
  ASSERT_EQ(test::run_program("fieldgen", dir.path(), answers).status, 0);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(test::read_file(dir / ("field." + std::to_string(k))), first[k - 1]);
  }
}

TEST(Fieldgen, UncorrelatedWhenEitherLengthIsZero) {
  // Realization 1 draws the first four values of the generator from seed 1, row by row;
  // the logarithms are those values rescaled to mean 1 and standard deviation 0.5.
  const double u[4] = {16807.0, 282475249.0, 1622650073.0, 984943658.0};
  double mean = 0.0, sq = 0.0;
  for (double v : u) mean += v / 4;
  for (double v : u) sq += (v - mean) * (v - mean);
  const double sd = std::sqrt(sq / 3);
  // Each pair has at least one length of 0, and all three must give the same uncorrelated field.
  for (const char* lengths : {"0\n0\n", "0\n0.5\n", "0.5\n0\n"}) {
    test::TempDir dir;
    const auto run =
        test::run_program("fieldgen", dir.path(), std::string("u\n1\n1\n0.5\n") + lengths + "2\n2\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Realization r = read_realization(dir / "u.1");
    EXPECT_EQ(r.header, "   2   2");
    ASSERT_EQ(r.values.size(), 4u);
    for (int c = 0; c < 4; ++c) {
      // A z-score is mapped onto mean 1 and deviation 0.5 in log10, then raised to a power of 10;
      // the tolerance is relative.
      const double expected = std::pow(10.0, 1.0 + 0.5 * (u[c] - mean) / sd);
      EXPECT_NEAR(r.values[c], expected, 1e-7 * expected) << lengths << " cell " << c;
    }
  }
}

TEST(Fieldgen, NamesFromStemAndNumber) {
  // A 79-character stem is kept whole.
  const std::string stem79(79, 's');
  const struct {
    std::string stem_answer;
    int nreal;
    std::vector<std::string> files;
  } cases[] = {
      {"'a b'", 1, {"a.b1"}},
      {stem79, 2, {stem79 + ".1", stem79 + ".2"}},
      // A slash ends the stem's read.
      {"run/1", 1, {"run.1"}},
      {"f", 0, {}},
      {"f", -4, {}},
  };
  // Counts of 0 or below still exit with status 0 but write no file.
  for (const auto& c : cases) {
    test::TempDir dir;
    const auto run = test::run_program(
        "fieldgen", dir.path(), c.stem_answer + "\n" + std::to_string(c.nreal) + "\n0\n1\n0.1\n0.1\n3\n2\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files_in(dir.path()), c.files) << c.stem_answer;
  }
}

TEST(Fieldgen, NumbersFrom1000OnGetTheirOwnFiles) {
  test::TempDir dir;
  // With standard deviation 1 and both lengths 0 on a 2-by-2 grid, 1001 realizations are written.
  // The count of 1001 files, together with f.1000 differing from f.1001, shows that no number
  // above 999 overwrites another.
  const auto run = test::run_program("fieldgen", dir.path(), "f\n1001\n0\n1\n0\n0\n2\n2\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(files_in(dir.path()).size(), 1001u);
  EXPECT_TRUE(fs::exists(dir / "f.999"));
  EXPECT_TRUE(fs::exists(dir / "f.1001"));
  EXPECT_NE(test::read_file(dir / "f.1000"), test::read_file(dir / "f.1001"));
}

TEST(Fieldgen, InputErrorsEndTheRunBeforeAnyFile) {
  const struct {
    std::string answers;
    std::string message;
  } cases[] = {
      {"f\n2\n0\n1\n0.1\n0.1\n1\n5\n",
       "fieldgen: console answer, line 7: expected an integer from 2 to 150 (number of columns), found \"1\"\n"},
      {"f\n2\n0\n1\n0.1\n0.1\n5\n151\n",
       "fieldgen: console answer, line 8: expected an integer from 2 to 150 (number of rows), found \"151\"\n"},
      {"f\n2.5\n", "fieldgen: console answer, line 2: expected an integer (number of realizations), found \"2.5\"\n"},
      {"f\n2\n0\n1\n0.1\n",
       "fieldgen: console answer, line 6: unexpected end of file, expected a real number (correlation length along y)\n"},
  };
  // Each error must exit with status 2, print nothing on standard output and leave the directory
  // empty.
  for (const auto& c : cases) {
    test::TempDir dir;
    const auto run = test::run_program("fieldgen", dir.path(), c.answers);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(files_in(dir.path()).empty());
  }
}

// Lengths far beyond the grid give every cell the same phase; a length so small that the
// phases overflow gives values that are not finite. A length written as inf or nan is no
// number: the answers stop before the first realization.
TEST(Fieldgen, FieldWithoutSpreadStopsWithoutLeavingAFile) {
  const std::string no_spread =
      "fieldgen: the generated field has no spread (standard deviation 0) and cannot be "
      "rescaled; correlation lengths far beyond the grid give every cell the same value\n";
  const std::string not_finite =
      "fieldgen: the generated field holds values that are not finite and cannot be "
      "rescaled; correlation lengths that are not numbers, or far below the cell size, give "
      "such values\n";
  const std::string none;
  const std::string not_a_number =
      "fieldgen: console answer, line 5: expected a real number (correlation length along x), "
      "found ";
  const struct {
    std::string length, out, message;
  } cases[] = {
      {"1e300", progress(1) + "\n", no_spread},
      {"1e-310", progress(1) + "\n", not_finite},
      {"inf", none, not_a_number + "\"inf\"\n"},
      {"nan", none, not_a_number + "\"nan\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    test::TempDir dir;
    const auto run = test::run_program(
        "fieldgen", dir.path(), "f\n2\n0\n1\n" + c.length + "\n" + c.length + "\n5\n5\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.message);
    EXPECT_TRUE(files_in(dir.path()).empty());
  }
}

TEST(Fieldgen, FileThatCannotBeCreatedIsAnInputError) {
  test::TempDir dir;
  // Quoting keeps the slash in the stem, unlike the unquoted run/1 above. The subdirectory does
  // not exist, so opening the first file fails, and the message carries the system's reason.
  const auto run = test::run_program("fieldgen", dir.path(), "'missing/f'\n1\n0\n1\n0.1\n0.1\n5\n5\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "fieldgen: missing/f.1: the file cannot be created (No such file or directory)\n");
}

}  // namespace
