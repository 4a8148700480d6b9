// paramfit's state read from a model file's text, for the unit tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "paramfit/model_reader.h"

namespace test {

inline std::unique_ptr<paramfit::State> read_model(const std::string& text) {
  auto s = std::make_unique<paramfit::State>();
  s->flow.big_val = 1e30;
  std::istringstream in(text);
  common::TextInput input(in, "model.dat");
  paramfit::inputm(input, *s, 0);
  return s;
}

}  // namespace test
