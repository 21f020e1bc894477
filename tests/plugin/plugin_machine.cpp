#include "plugin_machine.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <tarn_standin.h>

#include "json_filter.h"
#include "plugin_module.h"

namespace plugin_test {

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

Engine::Engine() {
  module_ = dlopen(TARN_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) ADD_FAILURE() << "cannot open the engine: " << dlerror();
}

void* Engine::symbol(const char* name) const {
  void* address = module_ != nullptr ? dlsym(module_, name) : nullptr;
  if (address == nullptr) ADD_FAILURE() << "the engine does not export " << name;
  return address;
}

uint32_t Engine::live_handles() const { return fn<uint32_t()>("TarnStandIn_LiveHandleCount")(); }

std::string Engine::describe_live_handles() const {
  char buffer[2048];
  fn<size_t(char*, size_t)>("TarnStandIn_DescribeLiveHandles")(buffer, sizeof(buffer));
  return buffer;
}

uint32_t Engine::misuse_count() const { return fn<uint32_t()>("TarnStandIn_MisuseCount")(); }

std::string Engine::last_misuse() const {
  char buffer[1024];
  fn<size_t(char*, size_t)>("TarnStandIn_LastMisuse")(buffer, sizeof(buffer));
  return buffer;
}

uint32_t Engine::call_count(const char* function) const {
  return fn<uint32_t(const char*)>("TarnStandIn_CallCount")(function);
}

void Engine::reset_counters() const { fn<void()>("TarnStandIn_ResetCounters")(); }

uint32_t Engine::handler_depth(int stack) const { return fn<uint32_t(int32_t)>("TarnStandIn_HandlerDepth")(stack); }

void Engine::fail_call(const char* function, uint32_t nth, const char* code) const {
  fn<void(const char*, uint32_t, const char*)>("TarnStandIn_FailCall")(function, nth, code);
}

void Engine::clear_failures() const { fn<void()>("TarnStandIn_ClearFailures")(); }

Document::Document(const std::string& description) {
  const Engine& engine = Engine::Get();
  model_ = engine.fn<void*(const char*)>("TarnStandIn_LoadDocumentText")(description.c_str());
  if (model_ == nullptr) {
    char error[1024];
    engine.fn<size_t(char*, size_t)>("TarnStandIn_LastLoadError")(error, sizeof(error));
    ADD_FAILURE() << "description not loaded: " << error;
  }
  host_ = std::make_unique<CTarnDocBase>(model_);
  engine.fn<int32_t(void*, const void*)>("TarnStandIn_AttachHostDocument")(model_, host_.get());
}

Document::~Document() {
  host_.reset();
  if (model_ != nullptr) Engine::Get().fn<void(void*)>("TarnStandIn_FreeDocument")(model_);
}

PluginMachine::PluginMachine() {
  Engine::Get().clear_failures();
  files().create_directory(kHostCurrentDirectory);
  machine_.environment()[L"TARNPAL_SUPPORT_DIR"] = kSupportDirectory;
}

PluginMachine::~PluginMachine() { Engine::Get().clear_failures(); }

void PluginMachine::InstallEngine() {
  files().mount_host_directory(kSupportDirectory,
                               std::filesystem::path(TARN_ENGINE_PATH).parent_path().string());
}

void PluginMachine::RunHost(const std::function<void()>& body, const std::wstring& current_directory) {
  winsim::ProcessSpec process_desc;
  process_desc.image_path = kHostImage;
  process_desc.current_directory = current_directory;
  machine_.run(process_desc, [&] {
    OnPluginLoad();
    body();
    OnPluginUnload();
    return DWORD{0};
  });
}

OutputFile::OutputFile(const std::string& name) {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillmap-tests";
  std::filesystem::create_directories(dir);
  std::string file = std::string(test->test_suite_name()) + "." + test->name() + "." + name;
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  path_ = (dir / file).string();
  std::filesystem::remove(path_);
}

OutputFile::~OutputFile() { std::filesystem::remove(path_); }

std::wstring OutputFile::path() const { return std::filesystem::path(path_).wstring(); }

bool OutputFile::exists() const { return std::filesystem::exists(path_); }

std::string OutputFile::read() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunExport(Document& document, const std::wstring& target) {
  CTarnFilterRequest request;
  request.m_pDocument = &document.host();
  request.m_strTargetPath = target;
  std::unique_ptr<CTarnExport> run(GetFilter()->CreateExport(request));
  return run->Run();
}

}  // namespace plugin_test
