#include "paramfit/driver.h"

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "common/run_files.h"
#include "common/topology.h"
#include "flow/file_names.h"
#include "flow/flow_field.h"
#include "flow/observations.h"
#include "paramfit/inputs.h"
#include "paramfit/model_reader.h"
#include "paramfit/model_run.h"
#include "paramfit/observations.h"
#include "paramfit/optimized_model.h"
#include "paramfit/optimizer.h"
#include "paramfit/panel.h"
#include "paramfit/protocol.h"

namespace paramfit {

namespace {

// An input file the run cannot do without: the message with the whole name field, then
// the stop. The error stream names the file too, for a run whose console goes to a file.
common::TextInput open_or_stop(Terminal& t, const std::string& name_field,
                               const common::Warnings& warn) {
  auto in = common::TextInput::open(name_field);
  if (!in) {
    t.console.free("COULD NOT FIND FILE " + common::name_field(name_field, short_name_len));
    warn(common::shown_file_name(name_field), 0, common::TextInput::why_not_opened(name_field));
    throw common::ProgramStop(common::exit_input);
  }
  return std::move(*in);
}

// The file being read, shown below the title: its name up to and including its first
// blank (the whole name when it has none).
void show_read_file(Terminal& t, State& s, const std::string& name_field) {
  paramfit::frame(t.console, s.title);
  common::locate(t.console, 23, 25);
  const std::string field = common::name_field(name_field, short_name_len);
  const auto blank = field.find(' ');
  t.console.free(" Read File: " +
                 (blank == std::string::npos ? field : field.substr(0, blank + 1)));
  t.console.flush();
}

// The statistics of the previous evaluation, rows 7 to 14.
void show_pass(Terminal& t, const State& s) {
  auto row = [&](int r, const std::string& text) {
    common::locate(t.console, r, 20);
    t.console.record(text);
  };
  auto value = [](double v) { return common::fmt_fixed(v, 15, 6); };
  const std::string gap(5, ' ');
  row(7, "Iteration:                   " + common::fmt_int(s.iter, 15));
  row(8, "Criterion for convergence:   " + value(s.settings.conv_crit));
  row(9, "Mean squared deviation:      " + value(s.msd));
  row(10, "Sum of squared deviations:   " + value(s.ssd));
  row(11, "Lambda:                      " + value(s.lambda));
  row(12, "Max. deviation:              " + value(s.dev_max) + gap +
              common::fit(s.obs_name[s.dev_max_at], 10));
  row(13, "Min. deviation:              " + value(s.dev_min) + gap +
              common::fit(s.obs_name[s.dev_min_at], 10));
  row(14, "Mean deviation:              " + value(s.dev_mean));
  t.console.flush();
}

// "." and "1" over the first blank of the model file name and the character after it
// (flowrun puts its period number at the next blank instead).
std::string flow_field_name(const State& s) {
  return flow::write_at_first_blank(s.flow.model_name, ".1");
}

// The flow field of the last model run: named after the model file with ".1", mostly in
// single precision, with the well rates of the last stress period.
flow::NotFinite write_flow_field(State& s) {
  flow::FieldOptions options;
  options.name = flow_field_name(s);
  // The rates of the last stress period. A model without stress periods read no rate:
  // period 1 still holds the 0 it started with.
  options.well_period = s.flow.nper >= 1 ? s.flow.nper : 1;
  options.single_precision = true;
  options.wet_at_bottom = true;
  return flow::stores(s.flow, options);
}

// Returns how many heads are not finite (heads at the limits of double precision).
int write_observation_results(const State& s) {
  common::OutFile out = s.flow.files.open(s.result_file);
  int beyond = 0;
  for (int k = 1; k <= s.nobs; ++k) {
    if (!std::isfinite(s.obs_hcalc(k))) ++beyond;
    out.record(flow::observation_result_line(s.obs_name[k], s.obs_x(k), s.obs_y(k),
                                             s.obs_hcalc(k)));
  }
  out.close();
  return beyond;
}

void write_parameters(const State& s) {
  common::OutFile out = s.flow.files.open(s.model_stem + ".PAR");
  for (int k = 1; k <= s.npar; ++k) out.free(s.par(k));
  out.close();
}

int write_optimized_model(State& s) {
  auto model = common::TextInput::open_required(s.flow.model_name);
  common::OutFile out = s.flow.files.open(s.model_stem + ".NEW");
  const int beyond_single = genout(model, out, s, s.par);
  out.close();
  return beyond_single;
}

// The single-precision files cannot hold every double: a value beyond them is written as
// an infinity, which no reader takes for a number.
void warn_beyond_single(const common::Warnings& warn, const std::string& file, int count) {
  if (count == 0) return;
  warn(file, 0, common::counted(count, "value") + " beyond single precision written as " +
                    "Infinity or -Infinity");
}

// The result files named after the model file, which every run that calibrates writes, with
// what each is to the run.
std::vector<std::pair<std::string, std::string>> model_results(const State& s) {
  return {{"protocol file", s.model_stem + ".PRF"},
          {"parameter file", s.model_stem + ".PAR"},
          {"optimized model file", s.model_stem + ".NEW"},
          {"flow-field file", flow_field_name(s)}};
}

// The files of the run: the result files are named after the model file, and a blank in
// its name makes names the user may not expect (in folders that are not there).
void state_files(State& s) {
  common::RunFiles& files = s.flow.files;
  files.reads("name file", s.name_file);
  files.reads("model file", s.flow.model_name);
  files.reads("optimization-control file", s.control_file);
  files.reads("observation file", s.obs_file);
  files.reads("zone-parameter file", s.zone_file);
  const std::string note =
      flow::has_inner_blank(s.flow.model_name) ? flow::inner_blank_note(s.flow.model_name) : "";
  for (const auto& [label, name] : model_results(s)) files.writes(label, name, note);
  files.writes("observation-result file", s.result_file);
}

// The user learns which names a blank in the model file name led to.
void tell_blank(const State& s, const common::Warnings& warn) {
  if (!flow::has_inner_blank(s.flow.model_name)) return;
  std::vector<std::string> names;
  for (const auto& result : model_results(s)) names.push_back(result.second);
  warn(common::shown_file_name(s.flow.model_name), 0, flow::inner_blank_warning(names));
}

}  // namespace

std::unique_ptr<common::OutFile> prepare(Terminal& t, State& s, const common::Warnings& warn) {
  s.flow.big_val = flow::big_value;
  s.title = common::fit(" LEVENBERG-MARQUARDT-METHOD", long_name_len);
  read_name_file(s);
  s.model_stem = model_stem_of(s.flow.model_name);
  state_files(s);
  if (!read_control_file(s)) {
    warn(common::shown_file_name(s.control_file), 0,
         common::TextInput::why_not_opened(s.control_file) +
             "; without its settings no model run converges");
  }

  {
    auto model = open_or_stop(t, s.flow.model_name, warn);
    show_read_file(t, s, s.flow.model_name);
    inputm(model, s, 0, &warn);
  }
  check_resid_thick(s);
  {
    auto zones = open_or_stop(t, s.zone_file, warn);
    show_read_file(t, s, s.zone_file);
    read_zone_file(s, zones, warn);
  }

  read_observations(s, warn);
  const std::string protocol_name = s.model_stem + ".PRF";
  const Timestamp start = local_time_now();
  tell_blank(s, warn);
  // Every output is checked once the inputs are read, before the first is replaced: an
  // input error up to here leaves the results of an earlier run as they were.
  s.flow.files.check();
  const int dropped = place_observations(s, warn);
  const bool stop = dropped > 0 && ask_stop(t, dropped);
  if (!stop) require_observations(s);
  // Replaced only now: without a point to calibrate against the protocol of an earlier run
  // stays as it was. A stop the user asked for leaves the header.
  // Each pass block reaches the file within about a second: an interrupted run keeps the
  // passes it finished.
  auto prf = std::make_unique<common::OutFile>(
      s.flow.files.open(protocol_name, common::OutFile::Delivery::within_a_second));
  protocol_header(*prf, s, start);
  if (stop) throw common::ProgramStop(common::exit_normal);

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

void calibrate(Terminal& t, State& s, common::OutFile& prf, const common::Warnings& warnings) {
  for (int k = 1; k <= s.nobs; ++k) s.sigma(k) = obs_sigma;
  for (int k = 1; k <= s.npar; ++k) s.lista(k) = static_cast<std::int16_t>(k);
  s.nfit = s.npar;
  s.lambda = -1;
  for (int k = 1; k <= s.npar; ++k) s.par(k) = s.par_start(k);

  const ModelRun run = [&](const Vector& par, Vector& heads) {
    result(t, s, par, heads, warnings);
  };
  const Warn warn = [&](std::string_view text) {
    t.console.flush();
    t.pause(text);
  };
  mrqmin(s, run, warn);
  s.iter = 0;
  statistics(s);
  s.nconv = 0;
  s.nbad = 0;

  bool five_failures = false;
  flow::NotFinite field_not_finite;  // of the flow-field file last written
  int results_beyond = 0;            // of the observation-result file last written
  // The first pass whose protocol block shows values that are not finite, and what they are.
  int shown_from = 0;
  std::vector<std::string> not_finite;
  const auto note_shown = [&](const Vector& values) {
    for (const std::string& quantity : not_finite_shown(s, values)) {
      if (shown_from == 0) shown_from = s.iter;
      if (std::find(not_finite.begin(), not_finite.end(), quantity) == not_finite.end()) {
        not_finite.push_back(quantity);
      }
    }
  };
  // What the files written so far hold that is not finite: told at the end, and when a
  // model run stops the run.
  const auto tell_not_finite = [&] {
    if (shown_from > 0) {
      std::string quantities;
      for (std::size_t k = 0; k < not_finite.size(); ++k) {
        quantities += k == 0 ? "the " : k + 1 == not_finite.size() ? " and the " : ", the ";
        quantities += not_finite[k];
      }
      warnings(s.model_stem + ".PRF", 0,
               "from optimization pass " + std::to_string(shown_from) +
                   " on, values that are not finite are written as NaN, Infinity or "
                   "-Infinity: " + quantities);
    }
    flow::warn_not_finite(warnings, common::shown_file_name(s.flow.field_name),
                          field_not_finite, true);
    flow::warn_heads_beyond(warnings, common::shown_file_name(s.result_file), results_beyond);
  };
  // A result file that cannot be written stops the run and leaves the protocol short.
  bool passes_done = false;
  s.flow.files.when_stopped([&]() -> std::string {
    return passes_done ? "after its last pass" : "in pass " + std::to_string(s.iter);
  });
  try {
    do {
      common::cls(t.console);
      ++s.iter;
      paramfit::frame(t.console, s.title);
      show_pass(t, s);
      const double old_chisq = s.chisq;
      mrqmin(s, run, warn);
      if (s.chisq < old_chisq) {
        // msd still describes the evaluation before this pass.
        s.nconv = s.msd < s.settings.conv_crit ? s.nconv + 1 : 0;
        s.nbad = 0;
        field_not_finite = write_flow_field(s);
        results_beyond = write_observation_results(s);
        write_parameters(s);
        s.par_shown = s.par;
      } else {
        ++s.nbad;
        if (s.nbad == 5) {
          s.nconv = 2;
          five_failures = true;
          break;
        }
        s.par_shown = s.par_try;
      }
      protocol_pass(prf, s);
      statistics(s);
      protocol_statistics(prf, s);
      note_shown(s.par_shown);
    } while (s.iter < s.settings.max_pass && s.nconv < 2);
  } catch (const common::ProgramStop&) {
    tell_not_finite();
    throw;
  }

  passes_done = true;
  const bool pass_limit = s.nconv < 2;
  if (!pass_limit) {
    field_not_finite = write_flow_field(s);
    write_parameters(s);
    protocol_results(prf, s, five_failures);
    note_shown(s.par);
  }
  for (int r = 16; r <= 20; ++r) {
    common::locate(t.console, r, 20);
    t.console.free(std::string(54, ' '));
  }
  common::locate(t.console, 16, 19);
  if (pass_limit) {
    t.console.free("Max. number of optimization iterations reached!");
    protocol_pass_limit(prf);
  } else {
    t.console.free("The optimization run is complete.");
  }
  common::locate(t.console, 17, 19);
  t.console.free("See the following file for full details");
  common::locate(t.console, 18, 19);
  t.console.free(s.model_stem + ".PRF");
  t.console.flush();

  const int model_beyond_single = write_optimized_model(s);
  protocol_closing(prf, s);
  prf.close();
  s.flow.files.when_stopped({});
  tell_not_finite();
  warn_beyond_single(warnings, s.model_stem + ".NEW", model_beyond_single);
}

}  // namespace paramfit
