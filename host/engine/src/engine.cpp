#include "engine.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tarn_engine {
namespace {

constexpr char kInvalidParameterCode[] = "InvalidParameter";
constexpr char kArgumentNullCode[] = "ArgumentNull";

uint64_t KeyOf(const void* pointer) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)); }

[[noreturn]] void NoHandler(const Failure& failure) {
  std::fprintf(stderr, "TarnFrameworkNative: failure %s with no handler registered\n", failure.code.c_str());
  std::abort();
}

}  // namespace

Engine& Engine::instance() {
  // Never destroyed: documents still alive at exit unregister themselves from it.
  static Engine* engine = new Engine;
  return *engine;
}

std::optional<Failure> Engine::enter(const char* function) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t n = ++calls_[function];
  for (const FailureRule& rule : rules_) {
    if (rule.function == function && (rule.nth == 0 || rule.nth == n)) return rule.failure;
  }
  return std::nullopt;
}

void Engine::report(const Failure& failure) {
  const char* code = failure.code.c_str();
  const char* detail = failure.detail ? failure.detail->c_str() : nullptr;
  const int position = failure.choice.position;
  switch (failure.choice.stack) {
    case HandlerStack::Tarn: {
      TarnHandlerSet set;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handlers_.tarn.empty()) NoHandler(failure);
        set = handlers_.tarn.back();
      }
      if (position == kTarnFileNotFoundHandler) {
        std::wstring path(failure.path.begin(), failure.path.end());
        set.file_not_found(path.c_str());
      } else if (position == kTarnUnknownHandler) {
        set.unknown(code);
      } else if (position == 2) {
        set.code2(code);
      } else if (position == 4) {
        set.code4(code);
      } else {
        set.code1(code);
      }
      return;
    }
    case HandlerStack::Exception: {
      ErrorCodeHandler handler;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handlers_.exceptions.empty()) NoHandler(failure);
        handler = handlers_.exceptions.back().at(position);
      }
      handler(code);
      return;
    }
    case HandlerStack::Argument: {
      ArgumentErrorHandler handler;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handlers_.arguments.empty()) NoHandler(failure);
        handler = handlers_.arguments.back().at(position);
      }
      handler(code, detail);
      return;
    }
    case HandlerStack::String:
      NoHandler(failure);
  }
}

void Engine::record_misuse(const std::string& message) {
  ++misuse_count_;
  last_misuse_ = message;
}

Failure Engine::misuse(const char* function, const std::string& what) {
  std::string detail = std::string(function) + ": " + what;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    record_misuse(detail);
  }
  return Failure{kInvalidParameterCode, detail, {}, DefaultHandlerFor(kInvalidParameterCode, true)};
}

const Handle& Engine::handle(const char* function, uint64_t value, Cls expected) {
  if (value == 0) {
    Failure failure = misuse(function, "null handle");
    failure.code = kArgumentNullCode;
    throw failure;
  }
  const Handle* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(value);
    if (it != handles_.end()) found = it->second.get();
  }
  if (found == nullptr) throw misuse(function, "the handle is not live");
  if (!DerivesFrom(found->cls, expected)) {
    throw misuse(function, std::string("a handle of ") + FullName(found->cls) + " is not a " + FullName(expected));
  }
  return *found;
}

const Collection& Engine::collection(const char* function, uint64_t value, Cls expected) {
  if (value == 0) {
    Failure failure = misuse(function, "null collection");
    failure.code = kArgumentNullCode;
    throw failure;
  }
  const Collection* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = collections_.find(reinterpret_cast<const Collection*>(static_cast<uintptr_t>(value)));
    if (it != collections_.end()) found = it->first;
  }
  if (found == nullptr) throw misuse(function, "the collection is not live");
  if (found->cls != expected) {
    throw misuse(function, std::string("a collection of ") + FullName(found->cls) + " is not a " + FullName(expected));
  }
  return *found;
}

uint64_t Engine::give(const std::shared_ptr<const Document>& document, Cls cls, const Node* node) {
  if (node == nullptr) return 0;
  auto handle = std::make_unique<Handle>();
  handle->cls = cls;
  handle->document = document;
  handle->node = node;
  uint64_t key = KeyOf(handle.get());
  std::lock_guard<std::mutex> lock(mutex_);
  handles_.emplace(key, std::move(handle));
  return key;
}

uint64_t Engine::give_value(const std::shared_ptr<const Document>& document, std::unique_ptr<Node> value) {
  auto handle = std::make_unique<Handle>();
  handle->cls = value->cls;
  handle->document = document;
  handle->node = value.get();
  handle->own = std::move(value);
  uint64_t key = KeyOf(handle.get());
  std::lock_guard<std::mutex> lock(mutex_);
  handles_.emplace(key, std::move(handle));
  return key;
}

uint64_t Engine::give_collection(const Collection& collection) { return KeyOf(&collection); }

void Engine::release(const char* function, uint64_t value, Cls cls) {
  if (value == 0) return;
  std::unique_ptr<Handle> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(value);
    if (it == handles_.end()) {
      if (collections_.count(reinterpret_cast<const Collection*>(static_cast<uintptr_t>(value))) != 0) {
        record_misuse(std::string(function) + ": collection handles belong to the document");
      } else {
        record_misuse(std::string(function) + ": the handle is not live");
      }
      return;
    }
    if (!DerivesFrom(it->second->cls, cls)) {
      record_misuse(std::string(function) + ": a handle of " + FullName(it->second->cls) + " is not a " +
                    FullName(cls));
      return;
    }
    released = std::move(it->second);
    handles_.erase(it);
  }
  // Destroyed outside the lock: the last handle of a freed document takes the document along.
}

wchar_t* Engine::give_string(const std::u16string& text) {
  wchar_t* buffer = new wchar_t[text.size() + 1];
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<wchar_t>(text[i]);
  buffer[text.size()] = L'\0';
  std::lock_guard<std::mutex> lock(mutex_);
  strings_.insert(buffer);
  return buffer;
}

void Engine::release_string(wchar_t* buffer) {
  if (buffer == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (strings_.erase(buffer) == 0) {
      record_misuse("SWIG_DeleteWBuffer: the buffer is not live");
      return;
    }
  }
  delete[] buffer;
}

void Engine::register_collections(const std::shared_ptr<const Document>& document) {
  std::vector<const Collection*> list = document->collections();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Collection* c : list) collections_[c] = document;
}

std::shared_ptr<const Document> Engine::document_of(const Collection& collection) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = collections_.find(&collection);
  return it == collections_.end() ? nullptr : it->second.lock();
}

void Engine::count_call(const char* function) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++calls_[function];
}

void Engine::unregister_collections(const Document& document) {
  std::vector<const Collection*> list = document.collections();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Collection* c : list) collections_.erase(c);
}

uint32_t Engine::live_handle_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(handles_.size());
}

uint32_t Engine::live_string_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(strings_.size());
}

std::string Engine::describe_live_handles() {
  std::map<std::string, int> counts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, handle] : handles_) ++counts[FullName(handle->cls)];
  }
  std::ostringstream text;
  for (const auto& [name, count] : counts) {
    if (text.tellp() > 0) text << ", ";
    text << name << " x" << count;
  }
  return text.str();
}

uint32_t Engine::misuse_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return misuse_count_;
}

std::string Engine::last_misuse() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_misuse_;
}

uint32_t Engine::call_count(const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(function);
  return it == calls_.end() ? 0 : it->second;
}

void Engine::reset_counters() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  misuse_count_ = 0;
  last_misuse_.clear();
}

void Engine::set_failures(std::vector<FailureRule> rules) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_ = std::move(rules);
}

void Engine::add_failure(FailureRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(std::move(rule));
}

}  // namespace tarn_engine

namespace tarn_engine {

void Engine::push_string_handler(StringHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_.strings.push_back(handler);
}

void Engine::push_exception_handlers(std::vector<ErrorCodeHandler> set) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_.exceptions.push_back(std::move(set));
}

void Engine::push_tarn_handlers(const TarnHandlerSet& set) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_.tarn.push_back(set);
}

void Engine::push_argument_handlers(std::vector<ArgumentErrorHandler> set) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_.arguments.push_back(std::move(set));
}

void Engine::pop_handlers(HandlerStack stack) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (stack) {
    case HandlerStack::String:
      if (!handlers_.strings.empty()) handlers_.strings.pop_back();
      break;
    case HandlerStack::Exception:
      if (!handlers_.exceptions.empty()) handlers_.exceptions.pop_back();
      break;
    case HandlerStack::Tarn:
      if (!handlers_.tarn.empty()) handlers_.tarn.pop_back();
      break;
    case HandlerStack::Argument:
      if (!handlers_.arguments.empty()) handlers_.arguments.pop_back();
      break;
  }
}

uint32_t Engine::handler_depth(HandlerStack stack) {
  std::lock_guard<std::mutex> lock(mutex_);
  return handlers_.depth(stack);
}

void* Engine::add_model(std::shared_ptr<const Document> document) {
  const void* key = document.get();
  std::lock_guard<std::mutex> lock(mutex_);
  models_[key] = std::move(document);
  return const_cast<void*>(key);
}

bool Engine::attach_model(void* model, const void* host_document) {
  if (host_document == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (models_.count(model) == 0) return false;
  model_aliases_[host_document] = model;
  return true;
}

void Engine::free_model(void* model) {
  std::shared_ptr<const Document> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = models_.find(model);
    if (it == models_.end()) return;
    released = std::move(it->second);
    models_.erase(it);
    for (auto alias = model_aliases_.begin(); alias != model_aliases_.end();) {
      alias = alias->second == model ? model_aliases_.erase(alias) : std::next(alias);
    }
  }
  // Handles still live keep the document; otherwise it goes here, outside the lock.
}

std::shared_ptr<const Document> Engine::find_model(const void* pointer) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto alias = model_aliases_.find(pointer);
  if (alias != model_aliases_.end()) pointer = alias->second;
  auto it = models_.find(pointer);
  return it == models_.end() ? nullptr : it->second;
}

}  // namespace tarn_engine
