#include "platform/muldiv.h"

#include <limits>

namespace fp {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const uint64_t n = product < 0 ? -static_cast<uint64_t>(product) : product;
  const uint64_t d = c < 0 ? -static_cast<uint64_t>(static_cast<int64_t>(c)) : c;
  const uint64_t q = (n + d / 2) / d;
  if (q > static_cast<uint64_t>(std::numeric_limits<int>::max())) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}

}  // namespace fp
