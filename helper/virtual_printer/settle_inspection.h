// How a removal step goes on after inspecting its component again.
#pragma once

#include <cstdint>
#include <optional>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

// Empty while the component is there as the contract has it, so the step goes on. Otherwise
// the step's answer: true when the component is gone; false with the failure code 11 when the
// inspection failed, or 10 when it found something else, reported as `mismatch_step` with 13.
std::optional<bool> SettleInspection(Inspection inspection, const wchar_t* mismatch_step, int32_t& failure_code,
                                     const FailureReporter& report);

}  // namespace virtual_printer
