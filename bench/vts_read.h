// make bench: reading a DVD title through libs/vts against cat of its bytes.
#pragma once

namespace fp::bench {

// Prints "vts read/cat: ratio (limit ...)"; false when over the limit or a
// read failed.
bool CompareVtsRead();

}  // namespace fp::bench
