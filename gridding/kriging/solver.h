// Solution of the kriging system by Gaussian elimination without pivot search: a zero
// pivot is met by exchanging rows. The diagonal of the kriging system is 0, so the first
// pivot of every node is such a case. Every result is formed in double precision and
// rounded to single precision where it is stored.
#pragma once

#include "gridding/kriging/system.h"

namespace kriging {

// Solves a·w = b for neq equations; a and b are overwritten. False when a zero pivot has
// no non-zero entry below it in its column (the system is singular); w is then not set.
bool gausey(int neq, Matrix& a, Vector& w, Vector& b);

// Exchanges row k of a and b with the first row below it that has a non-zero entry in
// column k; false when there is none.
bool crows(int neq, int k, Matrix& a, Vector& b);

// Eliminates column k from the rows below row k.
void elimi(int neq, int k, Matrix& a, Vector& b);

// The estimate: the weighted sum of the neighbours' values.
float ksave(int nnb, const Neighbours& zs, const Vector& w);

}  // namespace kriging
