// flowrun: two-dimensional groundwater flow through stress periods and time steps.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/error.h"
#include "common/program.h"
#include "common/run_files.h"
#include "common/textin.h"
#include "common/textout.h"
#include "common/topology.h"
#include "common/warning.h"
#include "flow/file_names.h"
#include "flow/flow_field.h"
#include "flow/model_reader.h"
#include "flow/observations.h"
#include "flow/preconditioner.h"
#include "flow/solver.h"
#include "flow/state.h"
#include "flow/time_step.h"

namespace {

const std::string title = " PRECONDITIONED CONJUGATE-GRADIENT METHOD";

struct FileNames {
  std::string name_file;                                // as answered
  std::string solver, observations, results, protocol;  // fields of 80 characters
};

// Asks until the answer names a file that opens, and reads the five names from it. Each
// answer that does not open is told at once, before the question is asked again.
FileNames read_name_file(common::Console& console, common::TextInput& answers,
                         flow::State& s, const common::Warnings& tell) {
  std::optional<common::TextInput> name_file;
  while (!name_file) {
    console.free("Enter the name of the name-file: ");
    console.flush();
    const std::string answer = answers.read_file_name(80, "name of the name file");
    console.answer_read();
    name_file = common::TextInput::open(answer, common::FolderName::missing);
    if (!name_file) {
      tell(common::shown_file_name(answer), 0, common::TextInput::why_not_opened(answer));
    }
  }
  FileNames names;
  names.name_file = name_file->name();
  s.model_name = name_file->read_file_name(80, "model file name");
  names.solver = name_file->read_file_name(80, "solver-control file name");
  names.observations = name_file->read_file_name(80, "observation file name");
  names.results = name_file->read_file_name(80, "observation-result file name");
  names.protocol = name_file->read_file_name(80, "protocol file name");
  return names;
}

// Without the file every setting stays 0: no outer iteration, every solve fails.
void read_solver_control(const std::string& name, flow::State& s, int& precond,
                         const common::Warnings& warn) {
  auto control = common::TextInput::open(name);
  if (!control) {
    warn(common::shown_file_name(name), 0,
         common::TextInput::why_not_opened(name) +
             "; without its settings no time step converges");
    return;
  }
  control->read_one(s.max_outer, "maximum outer iterations");
  control->read_one(s.max_inner, "maximum inner iterations");
  control->read_one(s.head_crit, "head-change criterion");
  // Head changes are magnitudes: none is below 0.
  if (s.head_crit < 0) {
    warn(control->name(), control->line_number(),
         "head-change criterion " + common::shortest(s.head_crit) +
             " is below 0, which no head change meets: every time step runs to the "
             "outer-iteration limit and fails; write the criterion as a positive number (" +
             common::shortest(-s.head_crit) + ")");
  }
  control->read_one(precond, "preconditioner");
  flow::check_range(*control, precond, 0, 1, "preconditioner");
  control->read_one(s.rewet_thresh, "re-wetting threshold");
}

// Only a model of one stress period of one time step has observation results: without its
// observation file, the result file of such a model stays empty. Other models do not use
// the file, so its absence is no mistake there.
void tell_observations_unopened(const flow::State& s, const FileNames& names,
                                const std::string& reason, const common::Warnings& warn) {
  if (s.nper != 1 || s.nstep != 1) return;
  const std::string shown = common::shown_file_name(names.observations);
  warn(shown.empty() ? "observation file" : shown, 0,
       reason + ", so the observation-result file " + common::shown_file_name(names.results) +
           " stays empty; name an observation file that can be read on line 3 of " +
           common::shown_file_name(names.name_file));
}

// Every result file named after the model file: the hydrograph and the flow field of each
// stress period, which the model's periods give. A blank in the model file name makes names
// the user may not expect (in folders that are not there): the run says which.
void add_result_names(flow::State& s, const common::Warnings& warn) {
  const bool blank = flow::has_inner_blank(s.model_name);
  const std::string note = blank ? flow::inner_blank_note(s.model_name) : "";
  s.files.writes("hydrograph file", s.hvt_name, note);
  for (int period = 1; period <= s.nper; ++period) {
    s.files.writes("flow-field file of stress period " + std::to_string(period),
                   flow::flow_field_name(s.model_name, period), note);
  }
  if (blank) {
    std::vector<std::string> shown = {s.hvt_name};
    if (s.nper >= 1) {
      std::string fields = common::shown_file_name(flow::flow_field_name(s.model_name, 1));
      if (s.nper > 1) {
        fields += " to " + common::shown_file_name(flow::flow_field_name(s.model_name, s.nper));
      }
      shown.push_back(fields);
    }
    warn(common::shown_file_name(s.model_name), 0, flow::inner_blank_warning(shown));
  }
}

// The model file name up to and including its first blank; nothing without a blank.
std::string shown_name(const std::string& name) {
  const std::size_t blank = name.find(' ');
  return blank == std::string::npos ? std::string() : name.substr(0, blank + 1);
}

// The flow field of the stress period; values that are not finite in it are told.
void write_flow_field(flow::State& s, const common::Warnings& warn) {
  const flow::NotFinite found = flow::stores(s);
  flow::warn_not_finite(warn, common::shown_file_name(s.field_name), found, false);
}

// `err` holds the warnings until the end of the run; `err_now` gets those of the name-file
// question, which the user answering it must see at once.
void run(common::Console& console, std::istream& answers_stream, std::ostream& err,
         std::ostream& err_now) {
  const common::Warnings warn("flowrun", err), warn_now("flowrun", err_now);
  auto state = std::make_unique<flow::State>();
  flow::State& s = *state;
  s.big_val = flow::big_value;

  common::TextInput answers(answers_stream, "console answer");
  const FileNames names = read_name_file(console, answers, s, warn_now);
  s.files.reads("name file", names.name_file);
  s.files.reads("model file", s.model_name);
  s.files.reads("solver-control file", names.solver);
  s.files.reads("observation file", names.observations);
  s.files.writes("protocol file", names.protocol);
  s.files.writes("observation-result file", names.results);
  // The two named outputs are checked before the model is opened; the names the model
  // leads to join them once it is read. Every output is replaced only once the model has
  // been read: an input error up to there leaves the results of an earlier run as they were.
  s.files.check();
  int precond = 0;
  read_solver_control(names.solver, s, precond, warn);

  auto model = common::TextInput::open(s.model_name);
  if (!model) {
    console.free("The file ", s.model_name, " does not exist!");
    // Also on the error stream, for a run whose console goes to a file.
    warn(common::shown_file_name(s.model_name), 0,
         common::TextInput::why_not_opened(s.model_name));
    throw common::ProgramStop(common::exit_input);
  }
  bool observations_opened = false;
  std::string observations_unopened;  // why the observation file did not open
  {
    auto observations = common::TextInput::open(names.observations);
    observations_opened = observations.has_value();
    if (!observations) {
      observations_unopened = common::TextInput::why_not_opened(names.observations);
    }
    flow::read_observations(observations ? &*observations : nullptr, s.obs, warn);
  }

  common::cls(console);
  common::frame(console, title);
  common::locate(console, 23, 25);
  console.free(" Read File: ", shown_name(s.model_name));
  console.flush();
  flow::inputm(*model, s, {}, &warn);
  model.reset();
  s.hvt_name = flow::hydrograph_name(s.model_name);
  add_result_names(s, warn);
  s.files.check();
  if (!observations_opened) tell_observations_unopened(s, names, observations_unopened, warn);

  s.panel_on = 1;
  common::cls(console);
  if (s.max_inner == 0) s.max_inner = s.nnode;
  if (s.max_inner < 0) {
    s.panel_on = 0;
    s.max_inner = s.max_inner == INT_MIN ? INT_MAX : -s.max_inner;
  }
  if (s.panel_on == 1) {
    common::frame(console, title);
  } else {
    common::locate(console, 22, 30);
    console.free("CALCULATING! ");
  }
  console.flush();
  if (s.head_crit == 0) s.head_crit = 1e-6;
  if (s.rewet_thresh == 0) s.rewet_thresh = 0.01;
  s.elapsed = 0;

  common::point(s.nbr, s.nx, s.ny);
  // The records of every time step reach these two files within about a second, so that an
  // interrupted run keeps the steps it finished.
  using Delivery = common::OutFile::Delivery;
  common::OutFile hydrograph = s.files.open(s.hvt_name, Delivery::within_a_second);
  // The inputs are read and the hydrograph file is begun: the run goes on and replaces the
  // protocol and observation results of an earlier run.
  common::OutFile protocol = s.files.open(names.protocol, Delivery::within_a_second);
  common::OutFile results = s.files.open(names.results);
  flow::write_hydrograph_header(hydrograph, s);
  // A result file that cannot be written stops the run and leaves the others short; at the
  // end of the run they are whole.
  s.files.when_stopped([&s]() -> std::string {
    if (s.kper > s.nper) return {};
    return "in period " + std::to_string(s.kper) + ", step " +
           std::to_string(s.kstep <= s.nstep ? s.kstep : s.nstep);
  });

  flow::CellVector piv, zvec;
  long long steps = 0, steps_failed = 0;
  // Told at the end of the run, and before a stop: the steps that went on with heads that
  // did not converge, and the first step whose protocol shows changes beyond double
  // precision.
  const auto tell_protocol = [&] {
    if (s.change_beyond_period > 0) {
      warn(common::shown_file_name(names.protocol), 0,
           "from " + flow::step_name(s.change_beyond_period, s.change_beyond_step) +
               " on, head changes or their sums beyond double precision are written as "
               "Infinity");
    }
  };
  const auto tell_failed_steps = [&] {
    if (steps_failed > 0) {
      warn(std::to_string(steps_failed) + " of " + common::counted(steps, "time step") +
           " did not converge; the run went on with their last heads");
    }
    tell_protocol();
  };
  for (s.kper = 1; s.kper <= s.nper; ++s.kper) {
    s.delt = flow::first_step_length(s);
    for (s.kstep = 1; s.kstep <= s.nstep; ++s.kstep) {
      // Growing here rather than after the step leaves delt at the length of the last step
      // solved, which the flow from storage of the flow-field file divides by.
      if (s.kstep > 1) s.delt = s.delt * s.tmult;
      s.elapsed = s.elapsed + s.delt;
      flow::update_ts_factor(s, warn);
      flow::build_sources(s);
      protocol.record("Period=" + common::fmt_int(s.kper, 3) + " STEP=" +
                      common::fmt_int(s.kstep, 4));
      flow::Solve solve = flow::Solve::converged;
      try {
        solve = flow::pcg(console, protocol, s, piv, zvec, precond);
      } catch (const flow::CholeskyFailure&) {
        tell_failed_steps();
        throw;
      }
      const std::string failed_step = flow::step_name(s.kper, s.kstep) + ": ";
      // Every later step would start from heads that are not finite: the results end with
      // the step before.
      if (solve == flow::Solve::heads_not_finite) {
        tell_failed_steps();
        throw common::ProgramStop(
            common::exit_numerical,
            failed_step + flow::failure(s, solve) +
                (steps == 0 ? "; the run stops before its result files hold a time step"
                            : "; the run stops, its result files ending with the time step "
                              "before"));
      }
      ++steps;
      if (solve != flow::Solve::converged) {
        ++steps_failed;
        // A model of one stress period saves the flow field of the failed step and stops.
        if (s.nper == 1) {
          write_flow_field(s, warn);
          tell_protocol();
          throw common::ProgramStop(common::exit_numerical,
                                    failed_step + flow::failure(s, solve) +
                                        "; a model of one stress period stops here, with the "
                                        "flow field of the last iteration in " +
                                        common::shown_file_name(s.field_name));
        }
      }
      flow::write_hydrograph_line(hydrograph, s);
    }
    write_flow_field(s, warn);
    if (s.nper == 1 && s.nstep == 1) {
      if (s.obs.obs_read_ok) {
        flow::write_observation_results(results, s, warn);
      } else if (observations_opened) {
        warn(common::shown_file_name(names.observations), 0,
             "no observation results are written, as the file has a record that cannot be read");
      }
    }
  }
  hydrograph.close();
  protocol.close();
  results.close();
  tell_failed_steps();
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  // The solver panel changes after every inner iteration; a few updates a second suffice.
  console.set_flush_interval(std::chrono::milliseconds(200));
  // Warnings wait for the end of the run: the panel's clearing of the screen would wipe
  // earlier ones from a terminal.
  std::ostringstream warnings;
  const int status = common::run_program("flowrun", console, std::cerr, [&] {
    try {
      run(console, std::cin, warnings, std::cerr);
    } catch (const flow::CholeskyFailure& failure) {
      console.record("");
      console.record("");
      console.record(
          "  CHOLESKY DIAGONAL LESS THAN ZERO --                 EXECUTION TERMINATED "
          "(MATRIX NOT DIAGONALLY DOMINANT))");
      console.flush();
      common::pause("", std::cerr, std::cin, common::pause_is_interactive());
      throw common::ProgramStop(
          common::exit_numerical,
          flow::step_name(failure.period(), failure.step()) +
              ": the incomplete Cholesky factorisation met a pivot of the wrong sign (the "
              "matrix is not diagonally dominant); the run stops");
    }
  });
  std::cerr << warnings.str() << std::flush;
  return status;
}
