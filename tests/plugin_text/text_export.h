// Exports a document description through the plug-in and reads the output back.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "plugin_machine.h"

namespace plugin_test {

using OrderedJson = nlohmann::ordered_json;

class TextExportTest : public PluginMachine {
 protected:
  TextExportTest() { InstallEngine(); }

  // The "elements" of the first page of a successful export, keys in written order; every
  // engine handle is checked to be released.
  OrderedJson Elements(const std::string& description);
};

// A description of one default page whose single section holds `objects` (JSON text);
// `extra` adds top-level members (text after a comma).
std::string OnePageWith(const std::string& objects, const std::string& extra = "");

}  // namespace plugin_test
