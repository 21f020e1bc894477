// Exports a document description through the plug-in and reads the JSON back.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "plugin_machine.h"

namespace plugin_test {

class ExportTest : public PluginMachine {
 protected:
  ExportTest() { InstallEngine(); }

  // The whole output of a successful export; fails the test on any other result or when the
  // engine is left with live handles.
  nlohmann::json Export(const std::string& description);
  // The elements of each output page.
  std::vector<nlohmann::json> PageElements(const std::string& description);
};

// [left, top, right, bottom] as the export writes a rect.
nlohmann::json Rect(double left, double top, double right, double bottom);

}  // namespace plugin_test
