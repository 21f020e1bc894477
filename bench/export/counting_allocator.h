// Bytes held through operator new by the whole process (the plug-in, winsim and the engine,
// which binds to this program's operator new), and the highest value since the last reset.
#pragma once

#include <cstddef>

namespace counting_allocator {

std::size_t LiveBytes();
std::size_t PeakBytes();
// Starts a new peak from what is held now.
void ResetPeak();

}  // namespace counting_allocator
