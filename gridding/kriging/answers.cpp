/*
 * Reads kriging's answers in their fixed order into an Answers, rejecting a negative nsel, a
 * method outside 1..4 and an out-of-range model at the line just read. It also remembers nsel's
 * line so that neighbour_count can blame that answer later. neighbour_count runs once the point
 * count is known and turns nsel and the method into the system size.
 */
#include "gridding/kriging/answers.h"

#include <string>

#include "common/error.h"

namespace kriging {

namespace {

// The location is the current line, so this must be called right after the answer it rejects is
// read.
[[noreturn]] void invalid(const common::TextInput& answers, const std::string& what) {
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(answers.name(), answers.line_number(), what));
}

// For example, nsel -2 gives `, found "-2" (number of neighbours)`.
std::string found(int value, const char* label) {
  return ", found \"" + std::to_string(value) + "\" (" + label + ")";
}

}  // namespace

Answers read_answers(common::TextInput& answers) {
  Answers a;
  a.files = gridding::read_file_names(answers);

  const char* nsel_label = "number of neighbours";
  answers.read_one(a.nsel, nsel_label);
  if (a.nsel < 0) invalid(answers, "expected 0 or more" + found(a.nsel, nsel_label));
  // Kept because neighbour_count, called after the point file is read, reports against this
  // answer's line.
  a.nsel_line = answers.line_number();

  const char* method_label = "neighbour selection method";
  answers.read_one(a.method, method_label);
  if (a.method < gridding::method_nearest || a.method > gridding::method_nearest_uncapped) {
    invalid(answers, "expected 1, 2, 3 or 4" + found(a.method, method_label));
  }
  // Only method 1 is capped: nsel 40 becomes 30, while method 4 keeps 40.
  if (a.method == gridding::method_nearest && a.nsel > max_nearest) a.nsel = max_nearest;

  // The two reals are read and discarded so that the later answers stay on their own lines.
  float unused = 0;
  answers.read_one(unused, "real answer, not used");
  answers.read_one(unused, "real answer, not used");

  const char* model_label = "variogram model";
  answers.read_one(a.model, model_label);
  if (a.model < power || a.model > exponential) {
    invalid(answers, "expected 0, 1, 2, 3 or 4" + found(a.model, model_label));
  }
  answers.read_one(a.variogram.slope, "slope");
  answers.read_one(a.variogram.expo, "exponent");
  answers.read_one(a.variogram.range, "range");
  answers.read_one(a.variogram.nugget, "nugget");
  return a;
}

int neighbour_count(const Answers& answers, int npts, const std::string& answer_source) {
  const int nnb = gridding::search_target(answers.nsel, npts, answers.method);
  // For example, nsel 10 with octants (3) and 100 points gives 80, which is beyond max_neighbours.
  if (nnb > max_neighbours) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        common::located(answer_source, answers.nsel_line,
                        "nsel " + std::to_string(answers.nsel) + " with method " +
                            std::to_string(answers.method) + " selects " + std::to_string(nnb) +
                            " neighbours, more than the " + std::to_string(max_neighbours) +
                            " a kriging system holds (number of neighbours)"));
  }
  return nnb;
}

}  // namespace kriging
