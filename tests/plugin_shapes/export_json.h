// Exports a document description through the plug-in and reads the output back.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "plugin_machine.h"

namespace plugin_test {

using OrderedJson = nlohmann::ordered_json;

class ExportJsonTest : public PluginMachine {
 protected:
  ExportJsonTest() { InstallEngine(); }

  // The whole output of a successful export (of the pages in `page_range`, when given), keys in
  // written order; every engine handle is checked to be released.
  OrderedJson Export(const std::string& description, const wchar_t* page_range = nullptr);
  // The "elements" of the first page.
  OrderedJson FirstPageElements(const std::string& description);
};

// A description of one default page whose single section holds `objects` (JSON text).
std::string OnePage(const std::string& objects);

}  // namespace plugin_test
