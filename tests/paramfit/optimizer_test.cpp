#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "paramfit/optimizer.h"

namespace {

using paramfit::Matrix;
using paramfit::State;
using paramfit::Vector;

TEST(Gaussj, SolvesAndInvertsWithRowAndColumnInterchanges) {
  // Every pivot lies off the diagonal, so rows are exchanged and the inverse's columns
  // must be put back in order.
  Matrix a;
  Vector b;
  a(1, 2) = 2;
  a(2, 3) = 3;
  a(3, 1) = 4;
  b(1) = 2;
  b(2) = 6;
  b(3) = 8;
  std::vector<std::string> warnings;
  paramfit::gaussj(a, 3, b, [&](std::string_view w) { warnings.emplace_back(w); });
  EXPECT_EQ(b(1), 2);
  EXPECT_EQ(b(2), 1);
  EXPECT_EQ(b(3), 2);
  const double inverse[3][3] = {{0, 0, 0.25}, {0.5, 0, 0}, {0, 1.0 / 3, 0}};
  for (int i = 1; i <= 3; ++i) {
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a(i, k), inverse[i - 1][k - 1]) << i << k;
  }
  EXPECT_TRUE(warnings.empty());
}

TEST(Gaussj, EqualMagnitudesTakeTheLastPivotFound) {
  // 7 x1 + x2 = 1, x1 + 7 x2 = 2: both diagonal elements are 7; the later one, (2, 2),
  // is the first pivot. Worked step by step in that order:
  const double p2 = 1.0 / 7;
  const double a21 = 1 * p2, b2 = 2 * p2;  // row 2 divided by its pivot
  const double a11 = 7 - a21 * 1, b1 = 1 - b2 * 1;  // row 1 loses row 2
  const double x1 = b1 * (1 / a11);
  const double x2 = b2 - x1 * a21;
  Matrix a;
  Vector b;
  a(1, 1) = 7;
  a(1, 2) = 1;
  a(2, 1) = 1;
  a(2, 2) = 7;
  b(1) = 1;
  b(2) = 2;
  paramfit::gaussj(a, 2, b, [](std::string_view) {});
  EXPECT_EQ(b(1), x1);
  EXPECT_EQ(b(2), x2);
  // The first pivot (1, 1) would round differently: 0.10416666666666666, 0.27083333333333337.
  EXPECT_EQ(b(1), 0.10416666666666667);
  EXPECT_EQ(b(2), 0.2708333333333333);
}

TEST(Gaussj, ZeroPivotWarnsAndGoesOn) {
  Matrix a;
  Vector b;
  a(1, 1) = 2;
  b(1) = 1;
  std::vector<std::string> warnings;
  paramfit::gaussj(a, 2, b, [&](std::string_view w) { warnings.emplace_back(w); });
  EXPECT_EQ(warnings, std::vector<std::string>{"Singular Matrix"});
  EXPECT_FALSE(std::isfinite(b(2)));
}

// Derivatives of 0/0 leave no number in the system: no pivot can be found, which the pause
// says once, as for a pivot of 0.
TEST(Gaussj, SystemWithoutANumberWarnsOnce) {
  Matrix a;
  Vector b;
  for (int j = 1; j <= 2; ++j) {
    for (int k = 1; k <= 2; ++k) a(j, k) = std::nan("");
  }
  b(1) = b(2) = 1;
  std::vector<std::string> warnings;
  paramfit::gaussj(a, 2, b, [&](std::string_view w) { warnings.emplace_back(w); });
  EXPECT_EQ(warnings, std::vector<std::string>{"Singular Matrix"});
  EXPECT_FALSE(std::isfinite(b(1)));
  EXPECT_FALSE(std::isfinite(b(2)));
}

// Three observations of a model whose heads are linear in two transmissivity parameters:
// h = c + A p. The observed heads are those of p = (1, 2).
struct LinearModel {
  double c[4] = {0, 10, 20, 30};
  double a[4][3] = {{0, 0, 0}, {0, 1, 0.5}, {0, -2, 1}, {0, 0.25, 3}};
  int runs = 0;
  void operator()(const Vector& par, Vector& heads) {
    ++runs;
    for (int i = 1; i <= 3; ++i) heads(i) = c[i] + a[i][1] * par(1) + a[i][2] * par(2);
  }
};

std::unique_ptr<State> calibration(double p1, double p2) {
  auto s = std::make_unique<State>();
  s->nobs = 3;
  s->npar = 2;
  s->nfit = 2;
  s->group[1].nzone = 2;
  s->group_sw[1] = 1;
  s->lambda = -1;
  s->lambda_factor = 10;
  s->par_factor = 0.01;
  LinearModel truth;
  Vector true_par;
  true_par(1) = 1;
  true_par(2) = 2;
  truth(true_par, s->obs_head);
  for (int k = 1; k <= 3; ++k) s->sigma(k) = 0.01;
  for (int k = 1; k <= 2; ++k) s->lista(k) = static_cast<std::int16_t>(k);
  s->par(1) = s->par_start(1) = p1;
  s->par(2) = s->par_start(2) = p2;
  return s;
}

TEST(Mrqcof, CurvatureGradientAndSumsOfALinearModel) {
  auto s = calibration(1.5, 1.5);
  LinearModel model;
  double chisq = 0, ssd = 0;
  paramfit::mrqcof(*s, s->par, s->alpha, s->beta, chisq, ssd, std::ref(model));
  EXPECT_EQ(model.runs, 3);  // npar perturbed runs and the unperturbed one
  double want_alpha[3][3] = {}, want_beta[3] = {}, want_ssd = 0;
  for (int i = 1; i <= 3; ++i) {
    const double dy = s->obs_head(i) - (model.c[i] + model.a[i][1] * 1.5 + model.a[i][2] * 1.5);
    want_ssd += dy * dy;
    for (int j = 1; j <= 2; ++j) {
      want_beta[j] += dy * model.a[i][j] * 1e4;
      for (int k = 1; k <= 2; ++k) want_alpha[j][k] += model.a[i][j] * model.a[i][k] * 1e4;
    }
  }
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(s->beta(j), want_beta[j], 1e-8 * std::fabs(want_beta[j]));
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(s->alpha(j, k), want_alpha[j][k], 1e-8 * want_alpha[j][j]);
    }
  }
  EXPECT_EQ(s->alpha(1, 2), s->alpha(2, 1));
  EXPECT_NEAR(ssd, want_ssd, 1e-12);
  EXPECT_NEAR(chisq, want_ssd * 1e4, 1e-8);
}

TEST(Mrqcof, RangeRulesAndZeroParameters) {
  // Four groups of one zone each: transmissivity, boundary flow, recharge, leakage.
  auto s = calibration(0, 0);
  s->npar = s->nfit = 4;
  s->has_bflow = s->has_recharge = s->has_leakage = 1;
  for (int g = 1; g <= 4; ++g) {
    s->group[g].nzone = 1;
    s->group_sw[g] = 1;
    s->group_base[g] = g - 1;
    s->lista(g) = static_cast<std::int16_t>(g);
    s->par_start(g) = 0.5 * g;
  }
  struct Case {
    int bounds_sw;
    double lower, upper;
    double in[5], out[5];
  };
  const Case cases[] = {
      // Bounds off: transmissivity at or below 0 and negative leakage return to the start;
      // boundary flow and recharge may take any value, leakage may be 0.
      {0, 0, 0, {0, 0, -3, -4, -1}, {0, 0.5, -3, -4, 2}},
      {0, 0, 0, {0, -1, 3, 4, 0}, {0, 0.5, 3, 4, 0}},
      // Bounds on: clipped to [lower, upper]; a lower bound above the upper ends at the upper.
      {1, -2, 2, {0, -5, 5, 0, 1}, {0, -2, 2, 0, 1}},
      {1, 3, 1, {0, 0, 2, 5, -5}, {0, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    s->bounds_sw = c.bounds_sw;
    for (int g = 1; g <= 4; ++g) {
      s->group[g].lower(1) = c.lower;
      s->group[g].upper(1) = c.upper;
      s->par(g) = c.in[g];
    }
    // Every head depends on the sum of the parameters.
    std::vector<double> perturbed_values;
    auto model = [&](const Vector& par, Vector& heads) {
      for (int g = 1; g <= 4; ++g) perturbed_values.push_back(par(g));
      for (int i = 1; i <= 3; ++i) heads(i) = i * (par(1) + par(2) + par(3) + par(4));
    };
    double chisq = 0, ssd = 0;
    paramfit::mrqcof(*s, s->par, s->alpha, s->beta, chisq, ssd, model);
    for (int g = 1; g <= 4; ++g) {
      EXPECT_EQ(s->par(g), c.out[g]) << "bounds " << c.bounds_sw << " group " << g;
      // A parameter of groups 2 to 4 that is 0 gets the absolute step par_factor; every
      // derivative is the exact slope 1, 2, 3.
      const double expected_step = c.out[g] == 0 && g > 1 ? 0.01 : c.out[g] * 0.01;
      EXPECT_NEAR(perturbed_values[(g - 1) * 4 + (g - 1)], c.out[g] + expected_step, 1e-15);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(s->deriv(i, g), i, 1e-9) << g;
    }
  }
}

TEST(Mrqmin, LambdaFallsOnAcceptedStepsAndTheFitConverges) {
  auto s = calibration(1.5, 1.5);
  LinearModel model;
  std::vector<std::string> warnings;
  auto warn = [&](std::string_view w) { warnings.emplace_back(w); };
  paramfit::mrqmin(*s, std::ref(model), warn);
  EXPECT_EQ(model.runs, 6);  // the start vector and the first trial
  EXPECT_EQ(s->lambda, 0.5);
  const double lambdas[] = {0.05, 0.005, 0.0005, 5e-05};
  for (double lambda : lambdas) {
    const double before = s->chisq;
    paramfit::mrqmin(*s, std::ref(model), warn);
    EXPECT_LT(s->chisq, before);
    EXPECT_DOUBLE_EQ(s->lambda, lambda);
  }
  EXPECT_EQ(model.runs, 6 + 4 * 3);
  EXPECT_NEAR(s->par(1), 1, 1e-6);
  EXPECT_NEAR(s->par(2), 2, 1e-6);
  EXPECT_TRUE(warnings.empty());
}

TEST(Mrqmin, EqualChisqRejectsAndLambdaZeroMakesNoTrial) {
  // At the start vector and its perturbations the model is linear; anywhere else it gives
  // the start's heads, so every trial ties with the best chi-square.
  auto s = calibration(1.5, 1.5);
  s->lambda_factor = 4;
  LinearModel model;
  Vector start_heads;
  model(s->par, start_heads);
  model.runs = 0;
  auto tied = [&](const Vector& par, Vector& heads) {
    auto at_start = [](double p) { return p == 1.5 || p == 1.5 * 1.01; };
    const bool near = at_start(par(1)) && at_start(par(2));
    if (near) {
      model(par, heads);
    } else {
      ++model.runs;
      for (int i = 1; i <= 3; ++i) heads(i) = start_heads(i);
    }
  };
  auto warn = [](std::string_view) {};
  paramfit::mrqmin(*s, tied, warn);
  const double best = s->chisq;
  EXPECT_EQ(s->lambda, 20);  // 5 multiplied: the tie is a rejection
  EXPECT_EQ(s->par(1), 1.5);
  EXPECT_NE(s->par_try(1), 1.5);  // the rejected trial
  paramfit::mrqmin(*s, tied, warn);
  EXPECT_EQ(s->lambda, 80);
  EXPECT_EQ(s->chisq, best);

  // A Marquardt factor of 0: the next rejection makes lambda 0, after which a call runs no
  // model and changes nothing.
  s->lambda_factor = 0;
  paramfit::mrqmin(*s, tied, warn);
  EXPECT_EQ(s->lambda, 0);
  const int runs = model.runs;
  const double ssd = s->ssd, trial = s->par_try(2);
  paramfit::mrqmin(*s, tied, warn);
  EXPECT_EQ(model.runs, runs);
  EXPECT_EQ(s->ssd, ssd);
  EXPECT_EQ(s->par_try(2), trial);
  EXPECT_EQ(s->chisq, best);
}

TEST(Mrqmin, SingularSystemRejectsTheStepWithoutAModelRun) {
  // The second parameter changes no head: its row and column of alpha are zero.
  auto s = calibration(1.5, 1.5);
  LinearModel model;
  for (int i = 1; i <= 3; ++i) model.a[i][2] = 0;
  for (int i = 1; i <= 3; ++i) s->obs_head(i) = model.c[i] + model.a[i][1];
  std::vector<std::string> warnings;
  auto warn = [&](std::string_view w) { warnings.emplace_back(w); };
  paramfit::mrqmin(*s, std::ref(model), warn);
  EXPECT_EQ(model.runs, 3);  // only the start vector: its trial is not finite
  EXPECT_EQ(warnings, std::vector<std::string>{"Singular Matrix"});
  EXPECT_EQ(s->lambda, 50);
  EXPECT_EQ(s->chisq, s->best_chisq);
  EXPECT_EQ(s->par(1), 1.5);
  EXPECT_FALSE(std::isfinite(s->par_try(2)));
}

TEST(Statistics, ResidualsWithTiesKeepTheFirstPoint) {
  State s;
  s.nobs = 4;
  const double observed[] = {0, 10, 11, 12, 13}, calculated[] = {0, 9, 12, 11, 14};
  for (int k = 1; k <= 4; ++k) {
    s.obs_head(k) = observed[k];
    s.obs_hcalc(k) = calculated[k];
  }
  paramfit::statistics(s);
  EXPECT_EQ(s.dev_max, 1);
  EXPECT_EQ(s.dev_max_at, 1);
  EXPECT_EQ(s.dev_min, -1);
  EXPECT_EQ(s.dev_min_at, 2);
  EXPECT_EQ(s.dev_mean, 0);
  EXPECT_EQ(s.msd, 1);
}

}  // namespace
