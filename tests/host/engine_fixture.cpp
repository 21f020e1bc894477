#include "engine_fixture.h"

#include <utility>
#include <vector>

namespace host_test {
namespace {

using ErrorCodeHandler = void (*)(const char*);
using ArgumentErrorHandler = void (*)(const char*, const char*);
using FileNotFoundHandler = void (*)(const wchar_t*);
using StringHandler = char* (*)(const char*);

[[noreturn]] void Throw(std::string handler, const char* code, const char* detail, std::u16string path = {}) {
  EngineFailure failure;
  failure.handler = std::move(handler);
  failure.code = code != nullptr ? code : "";
  failure.has_detail = detail != nullptr;
  failure.detail = detail != nullptr ? detail : "";
  failure.path = std::move(path);
  throw failure;
}

template <int N>
void ExceptionHandler(const char* code) {
  Throw("exception" + std::to_string(N), code, nullptr);
}

template <int N>
void TarnHandler(const char* code) {
  Throw("tarn" + std::to_string(N), code, nullptr);
}

void FileNotFound(const wchar_t* path) {
  std::u16string copy;
  for (; *path != L'\0'; ++path) copy.push_back(static_cast<char16_t>(*path));
  Throw("tarn3", "FileNotFound", nullptr, copy);
}

template <int N>
void ArgumentHandler(const char* code, const char* detail) {
  Throw("argument" + std::to_string(N), code, detail);
}

char* EchoString(const char* text) { return const_cast<char*>(text); }

}  // namespace

Engine::Engine() {
  module_ = dlopen(TARN_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module_ == nullptr) ADD_FAILURE() << "cannot open the engine: " << dlerror();
}

Engine::~Engine() {
  if (module_ != nullptr) dlclose(module_);
}

void* Engine::lookup(const char* name) const {
  void* address = module_ != nullptr ? dlsym(module_, name) : nullptr;
  if (address == nullptr) ADD_FAILURE() << "the engine does not export " << name;
  return address;
}

std::u16string Engine::text(const char* name, Handle self) const {
  wchar_t* buffer = fn<wchar_t*(Handle)>(name)(self);
  std::u16string out;
  if (buffer == nullptr) return out;
  for (const wchar_t* p = buffer; *p != L'\0'; ++p) out.push_back(static_cast<char16_t>(*p));
  fn<void(wchar_t*)>("SWIG_DeleteWBuffer")(buffer);
  return out;
}

void Engine::release(const char* class_name, Handle self) const {
  std::string name = std::string("delete_TarnFramework_") + class_name;
  fn<void(Handle)>(name.c_str())(self);
}

std::vector<Handle> Engine::items(const char* collection_class, Handle collection) const {
  std::string prefix = std::string("TarnFramework_") + collection_class;
  uint32_t size = fn<uint32_t(Handle)>((prefix + "_size").c_str())(collection);
  auto getitem = fn<Handle(Handle, uint32_t)>((prefix + "_getitem").c_str());
  std::vector<Handle> out;
  for (uint32_t i = 0; i < size; ++i) out.push_back(getitem(collection, i));
  return out;
}

void* Engine::load(const std::string& json) const {
  return fn<void*(const char*)>("TarnStandIn_LoadDocumentText")(json.c_str());
}

std::string Engine::load_error() const {
  char buffer[1024];
  fn<size_t(char*, size_t)>("TarnStandIn_LastLoadError")(buffer, sizeof buffer);
  return buffer;
}

void Engine::free_document(void* model) const { fn<void(void*)>("TarnStandIn_FreeDocument")(model); }
uint32_t Engine::live_handles() const { return fn<uint32_t()>("TarnStandIn_LiveHandleCount")(); }
uint32_t Engine::live_strings() const { return fn<uint32_t()>("TarnStandIn_LiveStringCount")(); }
uint32_t Engine::misuse_count() const { return fn<uint32_t()>("TarnStandIn_MisuseCount")(); }

std::string Engine::last_misuse() const {
  char buffer[1024];
  fn<size_t(char*, size_t)>("TarnStandIn_LastMisuse")(buffer, sizeof buffer);
  return buffer;
}

uint32_t Engine::call_count(const char* function) const {
  return fn<uint32_t(const char*)>("TarnStandIn_CallCount")(function);
}

uint32_t Engine::handler_depth(int stack) const { return fn<uint32_t(int32_t)>("TarnStandIn_HandlerDepth")(stack); }

void Engine::push_handlers() const {
  fn<void(StringHandler)>("PushStringHandler")(EchoString);
  fn<void(ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler,
          ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler)>(
      "PushExceptionHandlers")(ExceptionHandler<0>, ExceptionHandler<1>, ExceptionHandler<2>, ExceptionHandler<3>,
                               ExceptionHandler<4>, ExceptionHandler<5>, ExceptionHandler<6>, ExceptionHandler<7>,
                               ExceptionHandler<8>, ExceptionHandler<9>, ExceptionHandler<10>);
  fn<void(ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, FileNotFoundHandler, ErrorCodeHandler)>(
      "PushTarnExceptionHandlers")(TarnHandler<0>, TarnHandler<1>, TarnHandler<2>, FileNotFound, TarnHandler<4>);
  fn<void(ArgumentErrorHandler, ArgumentErrorHandler, ArgumentErrorHandler)>("PushArgumentExceptionHandlers")(
      ArgumentHandler<0>, ArgumentHandler<1>, ArgumentHandler<2>);
}

void Engine::pop_handlers() const {
  fn<void()>("PopStringHandler")();
  fn<void()>("PopExceptionHandlers")();
  fn<void()>("PopTarnExceptionHandlers")();
  fn<void()>("PopArgumentExceptionHandlers")();
}

void EngineTest::SetUp() {
  handles_before_ = engine.live_handles();
  strings_before_ = engine.live_strings();
  engine.push_handlers();
}

void EngineTest::TearDown() {
  engine.pop_handlers();
  if (model_ != nullptr) engine.free_document(model_);
  EXPECT_EQ(engine.live_handles(), handles_before_) << "handles were not released";
  EXPECT_EQ(engine.live_strings(), strings_before_) << "strings were not released";
  for (int stack = 0; stack < 4; ++stack) EXPECT_EQ(engine.handler_depth(stack), 0u);
}

Handle EngineTest::open(const std::string& json) {
  model_ = engine.load(json);
  EXPECT_NE(model_, nullptr) << engine.load_error();
  return engine.fn<Handle(void*)>("TarnFramework_Model_CoreModel_WrapNativeModel")(model_);
}

}  // namespace host_test
