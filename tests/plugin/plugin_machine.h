// A simulated machine on which the plug-in runs inside a host process, with the engine
// stand-in in the host's support directory, and documents loaded by the engine as the host
// would load them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <tarncore.h>
#include <winsim/filesystem.h>
#include <winsim/machine.h>

namespace plugin_test {

inline constexpr wchar_t kSupportDirectory[] = L"C:\\Program Files\\Tarn\\Support";
inline constexpr wchar_t kHostImage[] = L"C:\\Program Files\\Tarn\\zelt-convert.exe";
inline constexpr wchar_t kHostCurrentDirectory[] = L"C:\\Users\\Public";

// The engine stand-in as this test process holds it. It stays loaded for the whole test
// program, as it stays loaded for the life of a plug-in, so that the plug-in's resolved
// function slots remain valid from one simulated machine to the next.
class Engine {
 public:
  static Engine& Get();

  template <class Signature>
  Signature* fn(const char* name) const {
    return reinterpret_cast<Signature*>(symbol(name));
  }

  uint32_t live_handles() const;
  std::string describe_live_handles() const;
  uint32_t misuse_count() const;
  std::string last_misuse() const;
  uint32_t call_count(const char* function) const;
  void reset_counters() const;
  uint32_t handler_depth(int stack) const;
  void fail_call(const char* function, uint32_t nth, const char* code) const;
  void clear_failures() const;

 private:
  Engine();
  void* symbol(const char* name) const;
  void* module_ = nullptr;
};

// A host document over a native model loaded from a description.
class Document {
 public:
  explicit Document(const std::string& description);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  CTarnDocBase& host() { return *host_; }
  CTarnOptions& options() { return *host_->GetOptions(); }

 private:
  void* model_ = nullptr;
  std::unique_ptr<CTarnDocBase> host_;
};

class PluginMachine : public testing::Test {
 protected:
  PluginMachine();
  ~PluginMachine() override;

  winsim::FileSystem& files() { return winsim::file_system(machine_); }
  // Makes the engine's build directory the host's support directory.
  void InstallEngine();
  // Runs `body` as the host process; the plug-in is unloaded when the process ends.
  void RunHost(const std::function<void()>& body, const std::wstring& current_directory = kHostCurrentDirectory);

  winsim::Machine machine_;
};

// A file of the test program's temporary directory, removed at the end of the scope.
class OutputFile {
 public:
  explicit OutputFile(const std::string& name);
  ~OutputFile();
  std::wstring path() const;
  const std::string& host_path() const { return path_; }
  bool exists() const;
  std::string read() const;

 private:
  std::string path_;
};

// Runs an export of `document` to `target` through the plug-in's filter; the result code.
int RunExport(Document& document, const std::wstring& target);

}  // namespace plugin_test
