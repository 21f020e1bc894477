// The command grammar: which argument lists select which mode.
#pragma once

#include <string>
#include <vector>

#include "helper_mode.h"

namespace virtual_printer {

// The argument list is the split command line without the program name. Switches and
// keywords compare exactly and case-sensitively; anything that matches no form is Invalid.
HelperMode ParseHelperMode(const std::vector<std::wstring>& arguments);

// The switch that selects `mode`, or nullptr for FullUninstall and Invalid.
const wchar_t* HelperModeSwitch(HelperMode mode);

}  // namespace virtual_printer
