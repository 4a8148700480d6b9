// Heads reported at places: the three hydrograph cells after every time step, and the
// observation points, interpolated between the four surrounding cell centres.
#pragma once

#include "common/textin.h"
#include "common/textout.h"
#include "common/warning.h"
#include "flow/state.h"

namespace flow {

// Reads up to 200 points (name, x, y, observed head) from an opened observation file, or
// none when `in` is null. The end of the file ends the list; a bad record ends it and
// clears obs_read_ok. A record that ends the list before the end of the file (bad, or cut
// short by the end of the file), records beyond the 200th and each name cut to its
// obs_name_length characters are warned of.
void read_observations(common::TextInput* in, ObservationTable& obs,
                       const common::Warnings& warn);

// Finds each point's square of four cell centres with no missing head and its bilinear
// weights; a point outside every usable square keeps obs_col 0 and is warned of.
void place_observations(const State& s, ObservationTable& obs, const common::Warnings& warn);

// The warning for point k that gets no head, with the reason.
std::string left_out_point(int k, const std::string& name, double x, double y,
                           std::string_view reason);
// The reason for a point outside the rectangle of the outermost cell centres.
std::string_view outside_centres();

// Places the points, interpolates the current heads and writes one line per placed point.
// Heads at the limits of double precision can give an interpolated head beyond it, which
// is told.
void write_observation_results(common::OutFile& out, State& s, const common::Warnings& warn);

// Tells that `count` interpolated heads of the observation-result file `file` lie beyond
// double precision (written as Infinity or -Infinity); nothing for a count of 0.
void warn_heads_beyond(const common::Warnings& warn, const std::string& file, int count);

// One line of the observation-result file: name, x, y and head.
std::string observation_result_line(const std::string& name, double x, double y, double head);

// Hydrograph file: header, the three cells and the initial heads.
void write_hydrograph_header(common::OutFile& out, const State& s);

// One hydrograph line: the time in seconds and the heads of the three cells, an unconfined
// cell that has fallen dry showing its bottom.
void write_hydrograph_line(common::OutFile& out, State& s);

}  // namespace flow
