#pragma once

#include <cstdint>

namespace fp {

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the
// result does not fit an int (the Windows MulDiv contract).
int MulDiv(int a, int b, int c);

}  // namespace fp
