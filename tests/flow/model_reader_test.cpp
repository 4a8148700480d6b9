/*
 * Tests for reading a model text file into flow::State with flow::inputm. read_model() builds a
 * State, sets big_val before reading, and reads the text through a common::TextInput named
 * "model.dat". model() composes a 2 by 2 model whose mode line and storage grid vary; the rest
 * includes a row of values spread over two lines, trailing text after values, zero and negative
 * leakage, and a two-point time series. One test checks the stored values; the other cuts the text
 * inside the time series and expects an end-of-file error that names it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/error.h"
#include "flow/model_reader.h"

namespace {

std::unique_ptr<flow::State> read_model(const std::string& text) {
  auto s = std::make_unique<flow::State>();
  s->big_val = flow::big_value;
  std::istringstream in(text);
  common::TextInput input(in, "model.dat");
  flow::inputm(input, *s);
  return s;
}

// A 2 by 2 model; `mode` and the storage grid vary.
std::string model(int mode, const std::string& storage) {
  return "title that is longer than thirty characters, cut\n" + std::to_string(mode) +
         "   simulation mode\n0\n1.5\n1\n1\n1.0\n0    no wells: hydrograph cells follow\n2\n2\n0\n"
         "100\n100  second column\n50\n50\n10\n"
         "1\n1\n2\n2\n0\n0\n"
         "1 2\n3 4\n"           // heads
         "1e-3 2e-3\n3e-3\n0\n"  // transmissivity, a row spread over two lines
         "5 5 99 extra values are ignored\n5 5\n" +
         storage +
         "1e-8 1e-8\n1e-8 1e-8\n"  // recharge per area
         "0 0\n0 0\n"              // bottom
         "0 -1e-6\n0 0\n"          // leakage: zeros and a negative value
         "9 9\n9 9\n8 8\n8 8\n"    // stage, layer bottom
         "0 0\n0 0\n"              // fixed sources
         "2\n0 0.5\n10 1.5\n";
}

TEST(ModelReader, StorageRulesAndAreaScaling) {
  // Steady mode stores 0 storage except for cells given 2, which become 1e30; transient mode
  // scales the coefficient by the cell area of 100 by 50, and a 2 still gives 1e30.
  auto steady = read_model(model(0, "0.5 2\n1 0\n"));
  EXPECT_EQ(steady->storage(1, 1), 0.0);
  EXPECT_EQ(steady->storage(2, 1), 1e30);
  EXPECT_EQ(steady->storage(1, 2), 0.0);

  auto transient = read_model(model(1, "1e-4 2\n1 0\n"));
  EXPECT_DOUBLE_EQ(transient->storage(1, 1), 0.5);  // 1e-4 * 100 * 50
  EXPECT_EQ(transient->storage(2, 1), 1e30);
  EXPECT_EQ(transient->storage(1, 2), 5000.0);      // exactly 1 is not a fixed head

  const flow::State& s = *steady;
  // Recharge and leakage are per area in the file and are held per cell, so both are multiplied by
  // 100 * 50 = 5000.
  EXPECT_DOUBLE_EQ(s.recharge(2, 2), 1e-8 * 5000);
  EXPECT_EQ(s.leak_flag, 0);
  EXPECT_DOUBLE_EQ(s.leakance(2, 1), -1e-6 * 5000);
  EXPECT_EQ(s.head(2, 2), 4.0);
  EXPECT_EQ(s.head_start(2, 2), 4.0);
  EXPECT_EQ(s.transm(1, 2), 3e-3);
  EXPECT_EQ(s.transm(2, 2), 0.0);
  EXPECT_EQ(s.transm_read(2, 1), 2e-3);
  EXPECT_EQ(s.thickness(2, 1), 5.0);
  EXPECT_EQ(s.hyd_col(2), 2);
  EXPECT_EQ(s.hyd_row(3), 0);
  EXPECT_EQ(s.period_len(1), 864000.0);
  EXPECT_EQ(s.delx(3), 100.0);
  EXPECT_EQ(s.dely(3), 50.0);
  EXPECT_EQ(s.delx(0), 0.0);
  EXPECT_EQ(s.nnode, 4);
  EXPECT_EQ(s.ts_factor(2), 1.5);
  EXPECT_EQ(s.aniso, 1.5);
}

TEST(ModelReader, ShortFileIsAnInputError) {
  std::string text = model(0, "0 0\n0 0\n");
  // Cutting at the last point "10 1.5" leaves the series with one of its two points, so input ends
  // while the time series is still being read.
  text.resize(text.rfind("10 1.5"));
  try {
    read_model(text);
    FAIL();
  } catch (const common::InputError& e) {
    EXPECT_TRUE(e.is_end_of_file());
    EXPECT_NE(std::string(e.what()).find("time-series"), std::string::npos) << e.what();
  }
}

}  // namespace
