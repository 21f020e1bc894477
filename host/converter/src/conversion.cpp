#include "conversion.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tarn_standin.h"
#include "tarnpal.h"

namespace {

constexpr int kDirectoryUnits = 1024;
constexpr size_t kMessageBytes = 1024;

class ModuleScope {
 public:
  explicit ModuleScope(HMODULE module) : module_(module) {}
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;
  ~ModuleScope() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// The stand-in engine's own functions, which a host of the real engine would not have.
struct StandIn {
  TarnStandIn_LoadDocument_t load = nullptr;
  TarnStandIn_LastLoadError_t last_load_error = nullptr;
  TarnStandIn_AttachHostDocument_t attach = nullptr;
  TarnStandIn_FreeDocument_t free_document = nullptr;
  TarnStandIn_LiveHandleCount_t live_handles = nullptr;
  TarnStandIn_LiveStringCount_t live_strings = nullptr;
  TarnStandIn_MisuseCount_t misuses = nullptr;
  TarnStandIn_LastMisuse_t last_misuse = nullptr;
  TarnStandIn_DescribeLiveHandles_t describe_live_handles = nullptr;
};

template <class Function>
bool Resolve(HMODULE module, const char* name, Function* slot) {
  *slot = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (*slot == nullptr) std::fprintf(stderr, "the engine does not export %s\n", name);
  return *slot != nullptr;
}

bool ResolveStandIn(HMODULE module, StandIn* s) {
  return Resolve(module, "TarnStandIn_LoadDocument", &s->load) &&
         Resolve(module, "TarnStandIn_LastLoadError", &s->last_load_error) &&
         Resolve(module, "TarnStandIn_AttachHostDocument", &s->attach) &&
         Resolve(module, "TarnStandIn_FreeDocument", &s->free_document) &&
         Resolve(module, "TarnStandIn_LiveHandleCount", &s->live_handles) &&
         Resolve(module, "TarnStandIn_LiveStringCount", &s->live_strings) &&
         Resolve(module, "TarnStandIn_MisuseCount", &s->misuses) &&
         Resolve(module, "TarnStandIn_LastMisuse", &s->last_misuse) &&
         Resolve(module, "TarnStandIn_DescribeLiveHandles", &s->describe_live_handles);
}

class DocumentScope {
 public:
  DocumentScope(const StandIn& engine, void* model) : engine_(engine), model_(model) {}
  DocumentScope(const DocumentScope&) = delete;
  DocumentScope& operator=(const DocumentScope&) = delete;
  ~DocumentScope() {
    if (model_ != nullptr) engine_.free_document(model_);
  }
  void* get() const { return model_; }

 private:
  const StandIn& engine_;
  void* model_;
};

// The engine file in the host's support directory.
std::wstring EnginePath() {
  std::wstring directory(kDirectoryUnits, L'\0');
  if (tarnpal_Directory_GetSupportDirectory(directory.data(), kDirectoryUnits) == 0) return kEngineFileName;
  directory.resize(std::char_traits<wchar_t>::length(directory.c_str()));
  if (!directory.empty() && directory.back() != L'\\') directory += L'\\';
  return directory + kEngineFileName;
}

void SetOptions(const ConversionRequest& request, CTarnOptions& options) {
  if (request.page_range) options.SetStringOption(kPageRangeOption, request.page_range->c_str());
  if (request.target_pagination) options.SetBoolOption(kTargetPaginationOption, *request.target_pagination);
  if (request.source_pagination) options.SetBoolOption(kSourcePaginationOption, *request.source_pagination);
}

void ReportEngine(const StandIn& engine) {
  char misuse[kMessageBytes];
  engine.last_misuse(misuse, sizeof misuse);
  std::printf("engine: live-handles=%u live-strings=%u misuses=%u%s%s\n", static_cast<unsigned>(engine.live_handles()),
              static_cast<unsigned>(engine.live_strings()), static_cast<unsigned>(engine.misuses()),
              misuse[0] != '\0' ? " last=" : "", misuse);
  char live[kMessageBytes];
  engine.describe_live_handles(live, sizeof live);
  if (live[0] != '\0') std::printf("engine: live %s\n", live);
}

}  // namespace

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

int Convert(const ConversionRequest& request, GetFilterFunction get_filter) {
  const std::wstring engine_path = EnginePath();
  ModuleScope module(LoadLibraryW(engine_path.c_str()));
  if (module.get() == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", Narrow(engine_path).c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return kExitNoEngine;
  }
  StandIn engine;
  if (!ResolveStandIn(module.get(), &engine)) return kExitNoEngine;

  DocumentScope model(engine, engine.load(Narrow(request.description_path).c_str()));
  if (model.get() == nullptr) {
    char reason[kMessageBytes];
    engine.last_load_error(reason, sizeof reason);
    std::fprintf(stderr, "cannot load the document description: %s\n", reason);
    return kExitNoDocument;
  }
  CTarnDocBase document(model.get());
  engine.attach(model.get(), &document);
  SetOptions(request, *document.GetOptions());

  CTarnDocFilter* filter = get_filter();
  if (filter == nullptr) {
    std::fprintf(stderr, "the plug-in gave no filter\n");
    return kExitNoPlugin;
  }
  CTarnFilterRequest filter_request;
  filter_request.m_pDocument = &document;
  filter_request.m_strTargetPath = request.output_path;
  std::unique_ptr<CTarnExport> export_run(filter->CreateExport(filter_request));
  if (!export_run) {
    std::fprintf(stderr, "the filter created no export\n");
    return kExitNoPlugin;
  }
  const int result = export_run->Run();
  export_run.reset();
  std::printf("result=%d (%s)\n", result, Narrow(filter->GetStatusMessage(result)).c_str());
  if (request.engine_report) ReportEngine(engine);
  return kExitRan;
}
