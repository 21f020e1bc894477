// The stand-in engine opened from the build directory, with its functions looked up by the
// names the plug-in uses, and handlers that turn engine failures into EngineFailure.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tarn_standin.h"

namespace host_test {

// What a handler received, thrown through the engine back to the test.
struct EngineFailure {
  std::string handler;  // "tarn0".."tarn4", "exception0".."exception10", "argument0".."argument2"
  std::string code;
  std::string detail;
  std::u16string path;
  bool has_detail = false;
};

using Handle = uint64_t;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The address of an export; fails the test (and returns null) when it is missing.
  void* lookup(const char* name) const;
  bool exports(const char* name) const { return dlsym(module_, name) != nullptr; }

  template <class Signature>
  Signature* fn(const char* name) const {
    return reinterpret_cast<Signature*>(lookup(name));
  }

  // Typed shortcuts for the common shapes of exports.
  Handle get(const char* name, Handle self) const { return fn<Handle(Handle)>(name)(self); }
  int32_t integer(const char* name, Handle self) const { return fn<int32_t(Handle)>(name)(self); }
  double real(const char* name, Handle self) const { return fn<double(Handle)>(name)(self); }
  float single(const char* name, Handle self) const { return fn<float(Handle)>(name)(self); }
  // Copies and releases a wide string result.
  std::u16string text(const char* name, Handle self) const;
  void release(const char* class_name, Handle self) const;
  // A collection's entries (each a new handle, 0 kept).
  std::vector<Handle> items(const char* collection_class, Handle collection) const;

  // Stand-in functions.
  void* load(const std::string& json) const;
  std::string load_error() const;
  void free_document(void* model) const;
  uint32_t live_handles() const;
  uint32_t live_strings() const;
  uint32_t misuse_count() const;
  std::string last_misuse() const;
  uint32_t call_count(const char* function) const;
  uint32_t handler_depth(int stack) const;

  // Pushes one set of throwing handlers on each stack; pops them.
  void push_handlers() const;
  void pop_handlers() const;

 private:
  void* module_ = nullptr;
};

// A handle the test owns, released through its class's delete_ when the scope ends.
class Owned {
 public:
  Owned(const Engine& engine, std::string class_name, Handle handle)
      : engine_(engine), class_name_(std::move(class_name)), handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (handle_ != 0) engine_.release(class_name_.c_str(), handle_);
  }
  operator Handle() const { return handle_; }

 private:
  const Engine& engine_;
  std::string class_name_;
  Handle handle_;
};

// Pushes throwing handlers for its lifetime and checks afterwards that the test released
// every handle and string it was given.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a description and wraps it as a model (owned by the test: release it).
  Handle open(const std::string& json);

  Engine engine;
  void* model_ = nullptr;
  uint32_t handles_before_ = 0;
  uint32_t strings_before_ = 0;
};

}  // namespace host_test
