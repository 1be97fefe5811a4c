// make bench: a long job's segments encoded side by side on two workers,
// against the same job on one (H.265 and AV1): the wall time of the first
// as a share of the second's, on this machine.
#pragma once

namespace fp::bench {

// Prints one line per codec; false when a run fails or the two outputs
// hold different picture counts.
bool CompareSideBySide();

}  // namespace fp::bench
