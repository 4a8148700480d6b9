// The flow-field file of a stress period: heads, specific discharges across the cell
// faces, saturated thickness, wells, sources, leakage, storage and flow from storage.
#pragma once

#include <string>
#include <vector>

#include "common/warning.h"
#include "flow/state.h"

namespace flow {

// Where the calibration's flow-field file differs; the defaults are flowrun's.
struct FieldOptions {
  std::string name;               // file name; empty: the model file name with period kper
  int well_period = 0;            // stress period of the well rates; 0: kper
  bool single_precision = false;  // widths, heads, thickness, well rates and the source,
                                  // leakage and storage grids in single precision
  bool wet_at_bottom = false;     // unconfined: a head equal to its bottom is written as the
                                  // head and its thickness as 0 (flowrun: -9999.0 and -1.0)
};

// A value rounded to single precision; counts in `beyond_single` the values that it
// cannot hold, finite or infinite already, which are written as infinities.
float single_precision(double value, int& beyond_single);

// The values of a flow-field file that are not finite numbers, and the records that hold
// them (in the order of the file), by how they are written.
struct NotFinite {
  int infinite = 0;  // Infinity or -Infinity: beyond the precision the file holds
  int not_a_number = 0;  // NaN
  std::vector<std::string> infinite_in, not_a_number_in;
};

// Writes the flow-field file of stress period kper (named from the model file name).
// Cells whose four conductances sum to 0 get the missing head -9999.0 in `head` itself.
// Returns the values written that are not finite: a model whose numbers lie near the
// limits of double precision can give fluxes, thicknesses, leakage or storage terms beyond
// them although its heads are finite.
NotFinite stores(State& s, const FieldOptions& options = {});

// Tells what `found` counts in the flow-field file `file` (as messages show its name),
// one line for the infinities and one for the values that are not numbers:
// "model.dat.1: 3 values beyond double precision written as Infinity or -Infinity, in the
// x-direction specific discharges".
void warn_not_finite(const common::Warnings& warn, const std::string& file,
                     const NotFinite& found, bool single_precision);

}  // namespace flow
