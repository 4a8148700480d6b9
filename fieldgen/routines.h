// The routines of fieldgen: the minimal-standard random generator, the spectral field of
// random Fourier modes, the rescaling to the requested logarithmic statistics, and the
// answers, names and files of the realizations.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/textin.h"
#include "common/textout.h"
#include "fieldgen/state.h"

namespace fieldgen {

// Park-Miller minimal-standard generator: fills r with uniform values in (0, 1) and leaves
// in `seed` the last state, so that a following call continues the sequence. The seed is
// a positive whole number that is not a multiple of 2^31 - 1.
void random(double& seed, std::span<double> r);

// The three seeds of coeft's series for realization k and second seed factor kk.
std::array<double, 3> mode_seeds(long long k, long long kk);

// Spectral field of realization k: a sum of 500 random Fourier modes whose wave numbers
// follow the spectrum of an exponential covariance, the coordinates scaled by a and b
// (the reciprocal correlation lengths). Fills field(1..nx, 1..ny).
void coeft(long long k, long long kk, const Coordinates& xcoord, const Coordinates& ycoord,
           double a, double b, Field& field, int nx, int ny);

// Rescales field(1..nx, 1..ny) into powers of ten whose base-10 logarithms have the sample
// mean log_mean and sample standard deviation |log_std|. A field without spread, or one
// whose scaled logarithm exceeds double precision, cannot be rescaled: an input error.
void correct(Field& field, int nx, int ny, double log_std, double log_mean);

// Whether 10^log, rounded to single precision as the realization files hold it, is finite.
bool power_fits_single(double log);

// Reads the eight console answers into the state. An input error naming the answer: a
// column or row count outside 2..150, a mean of the logarithm whose power of ten exceeds
// single precision, a standard deviation that is not finite or that puts some value of
// every realization beyond single precision.
void read_answers(common::TextInput& answers, State& state);

// coordinate(1..n) = 0, 1/(n - 1), ..., 1 as a running count times the reciprocal.
void fill_coordinates(Coordinates& coordinate, int n);

// The file name of realization k: the stem's first blank becomes "." and the number, in
// as many digits as it has, takes the next blank position. The name grows past the stem's
// field (80 characters, or the whole stem when it is longer) where the dot and the number
// need it.
std::string realization_name(std::string_view out_stem, long long k);

// Generates realization k into state.field and rescales it (uncorrelated when either
// correlation length is 0).
void make_realization(State& state, long long k);

// Realization k in field(1..nx, 1..ny), about to be written to the file `name` in single
// precision: an input error naming the realization when a value lies beyond the largest
// single-precision value; otherwise the number of values below the smallest, which are
// written as 0.0.
long long check_single_precision(const Field& field, int nx, int ny, long long k,
                                 const std::string& name);

// The realization file: nx and ny in 4 characters each, then one free-format line of
// single-precision values per row.
void write_realization(common::OutFile& file, const Field& field, int nx, int ny);

}  // namespace fieldgen
