// The flow-field file of a stress period: heads, specific discharges across the cell
// faces, saturated thickness, wells, sources, leakage, storage and flow from storage.
#pragma once

#include <string>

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

// A value rounded to single precision; counts in `beyond_single` the finite values that it
// cannot hold, which become infinities.
float single_precision(double value, int& beyond_single);

// Writes the flow-field file of stress period kper (named from the model file name).
// Cells whose four conductances sum to 0 get the missing head -9999.0 in `head` itself.
// Returns how many finite values single precision could not hold (written as Infinity or
// -Infinity); always 0 in double precision.
int stores(State& s, const FieldOptions& options = {});

}  // namespace flow
