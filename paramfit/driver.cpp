#include "paramfit/driver.h"

#include "common/error.h"
#include "common/topology.h"
#include "paramfit/inputs.h"
#include "paramfit/model_reader.h"
#include "paramfit/observations.h"
#include "paramfit/panel.h"
#include "paramfit/protocol.h"

namespace paramfit {

namespace {

// An input file the run cannot do without: the message with the whole name field, then
// the stop.
common::TextInput open_or_stop(Terminal& t, const std::string& name_field) {
  auto in = common::TextInput::open(name_field);
  if (!in) {
    t.console.free("COULD NOT FIND FILE " + common::fit(name_field, short_name_len));
    throw common::ProgramStop(common::exit_input);
  }
  return std::move(*in);
}

// The file being read, shown below the title: its name up to and including its first
// blank (the whole name when it has none).
void show_read_file(Terminal& t, State& s, const std::string& name_field) {
  paramfit::frame(t.console, s.title);
  common::locate(t.console, 23, 25);
  const std::string field = common::fit(name_field, short_name_len);
  const auto blank = field.find(' ');
  t.console.free(" Read File: " +
                 (blank == std::string::npos ? field : field.substr(0, blank + 1)));
  t.console.flush();
}

}  // namespace

std::unique_ptr<common::OutFile> prepare(Terminal& t, State& s) {
  s.flow.big_val = flow::big_value;
  s.title = common::fit(" LEVENBERG-MARQUARDT-METHOD", long_name_len);
  read_name_file(s);
  read_control_file(s);

  {
    auto model = open_or_stop(t, s.flow.model_name);
    show_read_file(t, s, s.flow.model_name);
    inputm(model, s, 0);
  }
  check_resid_thick(s);
  {
    auto zones = open_or_stop(t, s.zone_file);
    show_read_file(t, s, s.zone_file);
    read_zone_file(s, zones);
  }
  s.model_stem = model_stem_of(s.flow.model_name);

  read_observations(s);
  auto prf = std::make_unique<common::OutFile>(s.model_stem + ".PRF");
  protocol_header(*prf, s, local_time_now());
  const int dropped = place_observations(s);
  if (dropped > 0) ask_stop(t, dropped);
  require_observations(s);

  build_groups(s);
  protocol_parameters(*prf, s);
  apply_setting_defaults(s);
  protocol_controls(*prf, s);

  common::point(s.flow.nbr, s.flow.nx, s.flow.ny);
  paramfit::frame(t.console, s.title);
  common::locate(t.console, 22, 30);
  t.console.free("Initialize ....");
  t.console.flush();
  build_start_vector(s);
  return prf;
}

}  // namespace paramfit
