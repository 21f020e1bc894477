// The engine's process-wide state: live handles and strings, the handler stacks, call counts
// and the failures to inject; and the frame every export runs its body in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "classes.h"
#include "document.h"
#include "handlers.h"

namespace tarn_engine {

// A failure found inside an export; reported through a handler when the export's body has
// been left.
struct Failure {
  std::string code;
  std::optional<std::string> detail;
  std::u16string path;  // FileNotFound
  HandlerChoice choice;
};

// A failure the description (or a test) asks for: the n-th call of a function, or every call.
struct FailureRule {
  std::string function;
  uint32_t nth = 0;  // 0: every call
  Failure failure;
};

struct Handle {
  Cls cls;
  std::shared_ptr<const Document> document;
  const Node* node = nullptr;
  std::unique_ptr<Node> own;  // values made for this handle alone
};

// The model handle's own state.
struct CoreModelState : Node {
  CoreModelState() : Node(Cls::CoreModel) {}
  bool closed = false;
};

struct PageRangeItem {
  int32_t first = 0;
  std::optional<int32_t> last;  // none: to the end
};
struct PageRangeValue : Node {
  PageRangeValue() : Node(Cls::PageRange) {}
  std::vector<PageRangeItem> items;
};
struct RectValue : Node {
  RectValue() : Node(Cls::RectangleF) {}
  Rect rect;
};
struct SizeValue : Node {
  SizeValue() : Node(Cls::SizeF) {}
  Size size;
};
struct MatrixValue : Node {
  MatrixValue() : Node(Cls::Matrix) {}
  Matrix matrix;
};
struct OffsetValue : Node {
  OffsetValue() : Node(Cls::MatrixSO) {}
  Offset offset;
};

class Engine {
 public:
  static Engine& instance();

  // Counts the call and answers the failure injected into it, if any.
  std::optional<Failure> enter(const char* function);
  // Calls the handler chosen for the failure; whatever it throws passes through.
  void report(const Failure& failure);

  // A live handle whose class is `expected` or derives from it; a failure otherwise.
  const Handle& handle(const char* function, uint64_t value, Cls expected);
  template <class T>
  const T& node(const char* function, uint64_t value, Cls expected) {
    const Handle& h = handle(function, value, expected);
    const T* typed = dynamic_cast<const T*>(h.node);
    if (typed == nullptr) throw misuse(function, "the handle does not show the object this function needs");
    return *typed;
  }
  const Collection& collection(const char* function, uint64_t value, Cls expected);

  // A new caller-owned handle on `node` (0 for none) of `document`.
  uint64_t give(const std::shared_ptr<const Document>& document, Cls cls, const Node* node);
  uint64_t give_value(const std::shared_ptr<const Document>& document, std::unique_ptr<Node> value);
  // The handle of a collection of a loaded document.
  uint64_t give_collection(const Collection& collection);
  void release(const char* function, uint64_t value, Cls cls);

  wchar_t* give_string(const std::u16string& text);
  void release_string(wchar_t* buffer);

  void push_string_handler(StringHandler handler);
  void push_exception_handlers(std::vector<ErrorCodeHandler> set);
  void push_tarn_handlers(const TarnHandlerSet& set);
  void push_argument_handlers(std::vector<ArgumentErrorHandler> set);
  void pop_handlers(HandlerStack stack);
  uint32_t handler_depth(HandlerStack stack);

  // Native models: loaded documents, found by their own pointer or by an attached host
  // document pointer.
  void* add_model(std::shared_ptr<const Document> document);
  bool attach_model(void* model, const void* host_document);
  void free_model(void* model);
  std::shared_ptr<const Document> find_model(const void* pointer);

  Failure misuse(const char* function, const std::string& what);

  // Documents register their collections while they exist.
  void register_collections(const std::shared_ptr<const Document>& document);
  void unregister_collections(const Document& document);
  std::shared_ptr<const Document> document_of(const Collection& collection);

  // Counts a call that cannot fail.
  void count_call(const char* function);

  // Stand-in bookkeeping.
  uint32_t live_handle_count();
  uint32_t live_string_count();
  std::string describe_live_handles();
  uint32_t misuse_count();
  std::string last_misuse();
  uint32_t call_count(const std::string& function);
  void reset_counters();
  void set_failures(std::vector<FailureRule> rules);
  void add_failure(FailureRule rule);

 private:
  void record_misuse(const std::string& message);

  std::mutex mutex_;
  std::unordered_map<uint64_t, std::unique_ptr<Handle>> handles_;
  std::set<const wchar_t*> strings_;
  std::map<const Collection*, std::weak_ptr<const Document>> collections_;
  std::map<std::string, uint32_t> calls_;
  std::vector<FailureRule> rules_;
  uint32_t misuse_count_ = 0;
  std::string last_misuse_;
  HandlerStacks handlers_;
  std::map<const void*, std::shared_ptr<const Document>> models_;
  std::map<const void*, const void*> model_aliases_;  // host document -> model
};

// The frame of an export: counts the call, runs body(engine, function), and reports a failure
// (injected or found by the body) through a handler after the body has been left.
template <class R, class Body>
R Call(const char* function, Body&& body) {
  Engine& engine = Engine::instance();
  std::optional<Failure> failure = engine.enter(function);
  if (!failure) {
    try {
      if constexpr (std::is_void_v<R>) {
        body(engine, function);
        return;
      } else {
        return body(engine, function);
      }
    } catch (const Failure& found) {
      failure = found;
    }
  }
  engine.report(*failure);
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace tarn_engine
