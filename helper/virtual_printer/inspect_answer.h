// The answers of the component inspections and probes of the virtual printer's contract.
#pragma once

namespace virtual_printer {

// A component inspection. kFailed has already been reported where it failed.
enum class Inspection { kAbsent = 0, kConforming = 1, kMismatch = 2, kFailed = 3 };

// A probe: whether a component exists at all. kFailed has already been reported.
enum class Probe { kAbsent = 0, kPresent = 1, kFailed = 2 };

}  // namespace virtual_printer
