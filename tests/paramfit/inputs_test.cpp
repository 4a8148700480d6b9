// paramfit's inputs: the zone-parameter file and its parameter vector, the name file and
// the optimization-control file with their defaults and the settings that cannot work.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>

#include "common/error.h"
#include "paramfit/inputs.h"
#include "tests/support/run.h"

namespace {

using paramfit::State;

// A 3 by 2 model whose features are set by the test.
std::unique_ptr<State> model(int has_bflow, int has_leakage) {
  // Only the grid size and the three feature flags are set. Recharge is always on, so group 3
  // always takes part. The two arguments decide whether groups 2 (boundary flow) and 4 (leakage)
  // take part.
  auto s = std::make_unique<State>();
  s->flow.nx = 3;
  s->flow.ny = 2;
  s->has_recharge = 1;
  s->has_bflow = has_bflow;
  s->has_leakage = has_leakage;
  return s;
}

// Reads the zone file; the warnings it gave.
std::string read_zones(State& s, const std::string& text) {
  // The stream is wrapped as a text input named "zones.dat", so error and warning texts cite that
  // name and a line number. Warnings are collected in a string with the "paramfit" prefix and
  // returned. An InputError is not caught here and reaches the test.
  std::istringstream in(text);
  common::TextInput input(in, "zones.dat");
  std::ostringstream warnings;
  paramfit::read_zone_file(s, input, common::Warnings("paramfit", warnings));
  return warnings.str();
}

// Blocks in file order: group 1, group 3, group 2, group 4.
const char* const four_groups =
    "2            transmissivity zones\n"
    "1 1e-3 1e-5 1e-1\n"
    "2 2e-3 1e-5 1e-1\n"
    "1 1 2\n"
    "0 -1 2\n"
    "1            recharge\n"
    "3 1e-8 0 1e-7\n"
    "1 1 1\n"
    "1 1 1\n"
    "2            boundary flow\n"
    "4 -0.5 -1 0\n"
    "5 -0.25 -1 0\n"
    "2 0 0\n"
    "0 0 1\n"
    "1            leakage\n"
    "6 1e-9 0 1e-8\n"
    "0 0 0\n"
    "0 1 0\n";

// group_base[g] is the number of parameters before group g's first one. Group 1 takes slots 1 and
// 2, boundary flow (group 2, the file's third block) takes 3 and 4 from base 2, recharge takes 5
// from base 4, and leakage takes 6 from base 5. So the vector follows group number, not file
// order.
TEST(ZoneParameterFile, GroupsLieInTheVectorInOrderOneToFour) {
  auto s = model(1, 1);
  read_zones(*s, four_groups);
  paramfit::build_start_vector(*s);
  EXPECT_EQ(s->npar, 6);
  EXPECT_EQ(s->group_base[2], 2);
  EXPECT_EQ(s->group_base[3], 4);
  EXPECT_EQ(s->group_base[4], 5);
  // Parameters are numbered from 1; expected[0] only fills index 0 and is never compared.
  const double expected[] = {0, 1e-3, 2e-3, -0.5, -0.25, 1e-8, 1e-9};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(s->par_start(k), expected[k]) << k;
  // Row "0 -1 2" is row 2, so cell (2, 2) holds -1. A negative zone number is stored as read.
  EXPECT_EQ(s->group[1].zone(2, 2), -1);
  // The first grid row of the boundary-flow block, "2 0 0", lands in group 2, not group 3.
  EXPECT_EQ(s->group[2].zone(1, 1), 2);
  // A parameter line holds zone number, start value, lower bound and upper bound; 1e-8 is the
  // fourth field of "6 1e-9 0 1e-8".
  EXPECT_EQ(s->group[4].upper(1), 1e-8);
}

TEST(ZoneParameterFile, GroupWithoutItsFeatureTakesNoEntries) {
  // No boundary flow in the model: group 2 has no entries, recharge follows group 1, and
  // its zone numbers are not checked.
  auto s = model(0, 1);
  std::string text = four_groups;
  // Zone 9 exceeds the block's count of 2, which would be an error if the group took part; here
  // only the warning follows.
  text.replace(text.find("2 0 0\n"), 6, "9 0 0\n");
  EXPECT_EQ(read_zones(*s, text),
            "paramfit: zones.dat, line 10: group 2 (specified boundary flow) has 2 zones but "
            "takes no part, as the model's fixed sources are all 0 (none above 1e-15 in "
            "magnitude): its zones are read and ignored, and the parameters of the later "
            "groups move up in the list; give the zoned cells a fixed source other than 0 in "
            "the model file\n");
  paramfit::build_start_vector(*s);
  // 2 transmissivity + 1 recharge + 1 leakage = 4, and recharge moves up to follow group 1
  // directly (base 2).
  EXPECT_EQ(s->npar, 4);
  EXPECT_EQ(s->group_base[3], 2);
  EXPECT_EQ(s->group_base[4], 3);
  EXPECT_EQ(s->par_start(3), 1e-8);
  EXPECT_EQ(s->par_start(4), 1e-9);
  EXPECT_FALSE(paramfit::takes_part(*s, 2));
  // group_sw still reads 1 although takes_part is false, so the two answer different questions.
  EXPECT_EQ(s->group_sw[2], 1);

  // No leakage: the last group drops out; a group without zones is no mistake.
  auto no_leakage = model(1, 0);
  EXPECT_EQ(read_zones(*no_leakage, four_groups),
            "paramfit: zones.dat, line 15: group 4 (leakage) has 1 zone but takes no part, as "
            "the model's leakage coefficients are all 0 (none above 1e-15 in magnitude): its "
            "zones are read and ignored; give the zoned cells a leakage coefficient other than "
            "0 in the model file\n");
  std::string without_zones = four_groups;
  const std::string leakage_zone = "1            leakage\n6 1e-9 0 1e-8\n";
  // The leakage header and its only parameter line become a zero count, while its two grid rows
  // stay in the file.
  without_zones.replace(without_zones.find(leakage_zone), leakage_zone.size(), "0\n");
  EXPECT_EQ(read_zones(*model(1, 0), without_zones), "");
}

TEST(ZoneParameterFile, CountsAndZoneNumbersBeyondTheirLimits) {
  struct Case {
    std::string from, to, message;
  };
  const Case cases[] = {
      {"0 -1 2\n", "0 -1 3\n",
       "zones.dat, line 5: zone number 3 of group 1 (transmissivity or conductivity) at cell "
       "(3, 2) is above its zone count 2"},
      {"0 1 0\n", "0 1 2\n",
       "zones.dat, line 18: zone number 2 of group 4 (leakage) at cell (3, 2) is above its "
       "zone count 1"},
      {"2            transmissivity", "201 transmissivity",
       "zones.dat, line 1: group 1 (transmissivity or conductivity) has 201 zones, at most 200 "
       "are allowed"},
      {"1 1 1\n1 1 1\n", "1 1 1\n1 x 1\n",
       "zones.dat, line 9: expected an integer (zone number), found \"x\""},
  };
  for (const auto& c : cases) {
    auto s = model(1, 1);
    std::string text = four_groups;
    // Each case makes one edit to the valid four-block file, so the only error is the one under
    // test.
    text.replace(text.find(c.from), c.from.size(), c.to);
    try {
      read_zones(*s, text);
      // Reached only when reading did not throw.
      ADD_FAILURE() << "no error for " << c.to;
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A transmissivity zone is perturbed relative to its value: one that starts at 0 or below,
// after clipping when bounds are on, or whose upper bound allows nothing above 0, cannot
// be calibrated.
TEST(ZoneParameterFile, TransmissivityZonesThatCannotBePerturbed) {
  struct Case {
    int bounds_sw;
    std::string zone_2, message;  // no message: accepted
  };
  // Without bounds (0) the start value itself must be above 0. With bounds (1) the upper bound
  // must be above 0. A start of 0 is then accepted if the lower bound 1e-5 lifts it, and rejected
  // if the lower bound is also 0.
  const Case cases[] = {
      {0, "2 0 1e-5 1e-1\n",
       "zones.dat, line 3: initial value of transmissivity zone 2 must be above 0, found 0"},
      {0, "2 -2e-3 1e-5 1e-1\n",
       "zones.dat, line 3: initial value of transmissivity zone 2 must be above 0, found -0.002"},
      {1, "2 2e-3 1e-5 0\n",
       "zones.dat, line 3: upper bound of transmissivity zone 2 must be above 0, found 0"},
      {1, "2 0 0 1e-1\n",
       "zones.dat, line 3: initial value of transmissivity zone 2 must be above 0 or raised "
       "above 0 by its lower bound, found 0"},
      {1, "2 0 1e-5 1e-1\n", ""},
      {1, "2 5 1e-5 1e-1\n", ""},
  };
  for (const auto& c : cases) {
    auto s = model(1, 1);
    s->bounds_sw = c.bounds_sw;
    std::string text = four_groups;
    const std::string from = "2 2e-3 1e-5 1e-1\n";
    text.replace(text.find(from), from.size(), c.zone_2);
    try {
      read_zones(*s, text);
      // A case that should be rejected carries a non-empty message, so reaching this line without
      // a throw fails the check.
      EXPECT_EQ(c.message, "") << "no error for " << c.zone_2;
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Four groups of 60 zones each stay under the per-group limit of 200, but 4 × 60 = 240 exceeds the
// total of 200. This error names the file without a line number.
TEST(ZoneParameterFile, MoreThan200ParametersInAll) {
  auto s = model(1, 1);
  std::ostringstream text;
  for (int block = 0; block < 4; ++block) {
    text << "60\n";
    for (int k = 1; k <= 60; ++k) text << k << " 1 0 2\n";
    text << "1 1 1\n1 1 1\n";
  }
  try {
    read_zones(*s, text.str());
    ADD_FAILURE() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()), "zones.dat: 240 parameters in all, at most 200 are allowed");
  }
}

// The third block's count of -1 is accepted like 0, and npar stays 0. Each block's grid is still
// read and stored; the fourth grid's 4 reaches group 4.
TEST(ZoneParameterFile, AllCountsZeroStillHoldFourGrids) {
  auto s = model(1, 1);
  read_zones(*s, "0\n1 1 1\n1 1 1\n0\n2 2 2\n2 2 2\n-1\n3 3 3\n3 3 3\n0\n4 4 4\n4 4 4\n");
  EXPECT_EQ(s->npar, 0);
  EXPECT_EQ(s->group[4].zone(3, 2), 4);
}

TEST(Settings, DefaultsAndModelStem) {
  struct Case {
    int max_inner;
    double head_crit;
    int max_inner_after;
    double head_crit_after;
  };
  // A max_inner of 0 becomes the node count (1200), a negative one its magnitude (-50 → 50), and
  // INT_MIN becomes INT_MAX because its magnitude does not fit. A head_crit of 0 becomes 1e-6.
  // Nonzero values are kept, and panel_on is set to 1 in every case.
  for (const Case c : {Case{0, 0, 1200, 1e-6}, Case{-50, 1e-4, 50, 1e-4}, Case{7, 2, 7, 2},
                       Case{INT_MIN, 1, INT_MAX, 1}}) {
    State s;
    s.flow.nnode = 1200;  // 40 by 30
    s.flow.max_inner = c.max_inner;
    s.flow.head_crit = c.head_crit;
    paramfit::apply_setting_defaults(s);
    EXPECT_EQ(s.flow.max_inner, c.max_inner_after);
    EXPECT_EQ(s.flow.head_crit, c.head_crit_after);
    EXPECT_EQ(s.flow.panel_on, 1);
  }
  // The stem ends at the first blank. Names of 60 and 70 characters come back whole, not cut to a
  // field.
  EXPECT_EQ(paramfit::model_stem_of("valley.dat  comment"), "valley.dat");
  EXPECT_EQ(paramfit::model_stem_of(std::string(60, 'm')), std::string(60, 'm'));
  EXPECT_EQ(paramfit::model_stem_of(std::string(70, 'm')), std::string(70, 'm'));
}

// Names padded to their fields of 60 or 80 characters; longer ones whole.
TEST(NameFile, FiveNamesPaddedToTheirFields) {
  test::TempDir dir;
  State s;
  s.name_file = (dir / "NAMEFILE.DAT").string();
  const std::string name_70(70, 'x'), name_81(81, 'o');
  // The first line ends in CR LF and the fourth in two blanks; neither ending reaches the stored
  // names.
  test::write_file(dir / "NAMEFILE.DAT", "valley.dat\r\nopt.ctl\n" + name_70 + "\n" + name_81 +
                                             "  \nresults.out\n");
  paramfit::read_name_file(s);
  // The model and result names fill 60-character fields, the control and observation names 80.
  EXPECT_EQ(s.flow.model_name, common::fit("valley.dat", 60));
  EXPECT_EQ(s.control_file, common::fit("opt.ctl", 80));
  EXPECT_EQ(s.obs_file, common::fit(name_70, 80));
  // An 81-character name is longer than its field and is kept whole, without the trailing blanks.
  EXPECT_EQ(s.zone_file, name_81);
  EXPECT_EQ(s.result_file, common::fit("results.out", 60));

  // Four lines leave the fifth name, the result file, missing.
  test::write_file(dir / "NAMEFILE.DAT", "a\nb\nc\nd\n");
  try {
    paramfit::read_name_file(s);
    ADD_FAILURE();
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              s.name_file + ", line 5: unexpected end of file, expected a line "
                            "(observation-result file name)");
  }
  s.name_file = (dir / "missing").string();
  EXPECT_THROW(paramfit::read_name_file(s), common::InputError);
}

TEST(ControlFile, ElevenSettingsOrNone) {
  test::TempDir dir;
  State s;
  // With no control file, the settings keep their defaults and reading does not throw.
  s.control_file = common::fit((dir / "missing.ctl").string(), 80);
  paramfit::read_control_file(s);
  EXPECT_EQ(s.flow.max_outer, 0);
  EXPECT_EQ(s.settings.time_unit, "    ");  // blanks, not zero characters, in a text file

  // The eleven lines hold, in order: outer and inner iteration limits, head-change criterion,
  // preconditioner, residual thickness, Marquardt-lambda factor, parameter factor, convergence
  // criterion, pass count, time unit and bounds switch. The words after 50 are ignored.
  test::write_file(dir / "opt.ctl",
                   "50  outer\n-30\n0.\n1\n0.5\n10\n0.01\n1e-4\n8\ns\n1\n");
  s.control_file = (dir / "opt.ctl").string();
  paramfit::read_control_file(s);
  EXPECT_EQ(s.flow.max_outer, 50);
  EXPECT_EQ(s.flow.max_inner, -30);
  EXPECT_EQ(s.settings.precond, 1);
  EXPECT_EQ(s.resid_thick, 0.5);
  EXPECT_EQ(s.lambda_factor, 10);
  EXPECT_EQ(s.par_factor, 0.01);
  EXPECT_EQ(s.settings.conv_crit, 1e-4);
  EXPECT_EQ(s.settings.max_pass, 8);
  // The one-letter time unit is padded to four characters.
  EXPECT_EQ(s.settings.time_unit, "s   ");
  EXPECT_EQ(s.bounds_sw, 1);

  struct Case {
    std::string text, message;
  };
  const std::string name = (dir / "bad.ctl").string();
  // "nan" and "inf" are rejected as numbers, not as out of range. A parameter factor of 1e-17 is
  // rejected because 1 + 1e-17 rounds to 1 in double precision.
  const Case cases[] = {
      {"5\n5\n0\n2\n", name + ", line 4: preconditioner 2 is neither 0 (diagonal) nor 1 "
                               "(incomplete Cholesky)"},
      {"5\n5\n0\n1\n", name + ", line 5: unexpected end of file, expected a real number "
                               "(residual saturated thickness)"},
      {"5\n5\n-1e-6\n", name + ", line 3: head-change criterion must be 0 (for 1e-6) or above, "
                            "found -1e-06"},
      {"5\n5\nnan\n", name + ", line 3: expected a real number (head-change criterion), "
                          "found \"nan\""},
      {"5\n5\n0\n1\n1\n0\n", name + ", line 6: Marquardt-lambda factor must be a finite "
                                    "number above 0, found 0"},
      {"5\n5\n0\n1\n1\n-10\n", name + ", line 6: Marquardt-lambda factor must be a finite "
                                      "number above 0, found -10"},
      {"5\n5\n0\n1\n1\ninf\n", name + ", line 6: expected a real number (Marquardt-lambda "
                                      "factor), found \"inf\""},
      {"5\n5\n0\n1\n1\n10\n0\n", name + ", line 7: parameter factor must be a finite number "
                                       "that changes the parameters (1 + factor other than 1), "
                                       "found 0"},
      {"5\n5\n0\n1\n1\n10\n1e-17\n", name + ", line 7: parameter factor must be a finite "
                                           "number that changes the parameters (1 + factor "
                                           "other than 1), found 1e-17"},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "bad.ctl", c.text);
    s.control_file = name;
    try {
      paramfit::read_control_file(s);
      ADD_FAILURE() << c.text;
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ControlFile, UnconfinedModelNeedsAPositiveResidualThickness) {
  State s;
  s.control_file = "opt.ctl";
  s.flow.aq_type = 0;
  // Aquifer type 0 passes whatever the residual thickness. Only type 1 requires it to be above 0.
  EXPECT_NO_THROW(paramfit::check_resid_thick(s));
  s.flow.aq_type = 1;
  s.resid_thick = 0.1;
  EXPECT_NO_THROW(paramfit::check_resid_thick(s));
  s.resid_thick = 0;
  EXPECT_THROW(paramfit::check_resid_thick(s), common::InputError);
}

}  // namespace
