// Calibration inputs: the name file, the optimization-control file, the zone-parameter file,
// and the parameter groups and start vector built from them.
#pragma once

#include "common/textin.h"
#include "common/warning.h"
#include "paramfit/state.h"

namespace paramfit {

// Reads the five names of "NAMEFILE.DAT" (it must exist and hold five lines).
void read_name_file(State& s);

// Reads the eleven settings when the control file opens; without it every setting stays 0
// and the result is false.
bool read_control_file(State& s);

// Residual saturated thickness of an unconfined model must be positive: the smoothing of
// the thickness divides by it.
void check_resid_thick(const State& s);

// Reads the four blocks of the zone-parameter file (file order groups 1, 3, 2, 4). The
// model has been read, so the zones of every group that takes part are checked against its
// zone count, and the parameter count against its capacity; zones of a group that takes no
// part, for want of its quantity in the model, are told to `warn`.
void read_zone_file(State& s, common::TextInput& in, const common::Warnings& warn);

// Group switches, offsets of groups 2 to 4 and npar.
void build_groups(State& s);

// Defaults of the solver settings: max_inner 0 becomes nnode, a negative one is negated,
// head_crit 0 becomes 1e-6; the panel is always shown.
void apply_setting_defaults(State& s);

// par_start from the initial zone values of the groups that take part.
void build_start_vector(State& s);

// model_name up to its first blank (the whole name when it has none).
std::string model_stem_of(const std::string& model_name);

}  // namespace paramfit
