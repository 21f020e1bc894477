// Stand-in-only functions: loading descriptions, and what tests check of the engine's use.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "description.h"
#include "export.h"
#include "tarn_standin.h"
#include "text.h"

using namespace tarn_engine;

namespace {

std::string g_last_load_error;

void* Load(const std::string& text) {
  try {
    LoadedDescription loaded = LoadDescription(text);
    Engine& engine = Engine::instance();
    engine.register_collections(loaded.document);
    engine.reset_counters();
    engine.set_failures(std::move(loaded.failures));
    g_last_load_error.clear();
    return engine.add_model(std::move(loaded.document));
  } catch (const DescriptionError& e) {
    g_last_load_error = e.what();
    return nullptr;
  }
}

}  // namespace

TARN_EXPORT void* TarnStandIn_LoadDocument(const char* utf8_path) {
  if (utf8_path == nullptr) {
    g_last_load_error = "no path";
    return nullptr;
  }
  std::u8string path(reinterpret_cast<const char8_t*>(utf8_path));
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) {
    g_last_load_error = std::string("cannot read ") + utf8_path;
    return nullptr;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Load(text.str());
}

TARN_EXPORT void* TarnStandIn_LoadDocumentText(const char* utf8_json) {
  if (utf8_json == nullptr) {
    g_last_load_error = "no text";
    return nullptr;
  }
  return Load(utf8_json);
}

TARN_EXPORT size_t TarnStandIn_LastLoadError(char* buffer, size_t capacity) {
  return CopyOut(g_last_load_error, buffer, capacity);
}

TARN_EXPORT int32_t TarnStandIn_AttachHostDocument(void* native_model, const void* host_document) {
  return Engine::instance().attach_model(native_model, host_document) ? 1 : 0;
}

TARN_EXPORT void TarnStandIn_FreeDocument(void* native_model) { Engine::instance().free_model(native_model); }

TARN_EXPORT uint32_t TarnStandIn_LiveHandleCount() { return Engine::instance().live_handle_count(); }

TARN_EXPORT uint32_t TarnStandIn_LiveStringCount() { return Engine::instance().live_string_count(); }

TARN_EXPORT size_t TarnStandIn_DescribeLiveHandles(char* buffer, size_t capacity) {
  return CopyOut(Engine::instance().describe_live_handles(), buffer, capacity);
}

TARN_EXPORT uint32_t TarnStandIn_MisuseCount() { return Engine::instance().misuse_count(); }

TARN_EXPORT size_t TarnStandIn_LastMisuse(char* buffer, size_t capacity) {
  return CopyOut(Engine::instance().last_misuse(), buffer, capacity);
}

TARN_EXPORT uint32_t TarnStandIn_CallCount(const char* function) {
  return function == nullptr ? 0 : Engine::instance().call_count(function);
}

TARN_EXPORT void TarnStandIn_ResetCounters() { Engine::instance().reset_counters(); }

TARN_EXPORT void TarnStandIn_FailCall(const char* function, uint32_t nth, const char* code) {
  if (function == nullptr || code == nullptr) return;
  FailureRule rule;
  rule.function = function;
  rule.nth = nth;
  rule.failure.code = code;
  rule.failure.choice = DefaultHandlerFor(code, false);
  Engine::instance().add_failure(std::move(rule));
}

TARN_EXPORT void TarnStandIn_ClearFailures() { Engine::instance().set_failures({}); }

TARN_EXPORT uint32_t TarnStandIn_HandlerDepth(int32_t stack) {
  if (stack < 0 || stack > static_cast<int32_t>(HandlerStack::Argument)) return 0;
  return Engine::instance().handler_depth(static_cast<HandlerStack>(stack));
}
