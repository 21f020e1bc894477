// The handler stacks the binding pushes its error callbacks onto.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn_engine {

using StringHandler = char* (*)(const char* text);
using ErrorCodeHandler = void (*)(const char* code);
using ArgumentErrorHandler = void (*)(const char* code, const char* detail);
using FileNotFoundHandler = void (*)(const wchar_t* path);

inline constexpr int kExceptionHandlerCount = 11;
inline constexpr int kTarnHandlerCount = 5;
inline constexpr int kArgumentHandlerCount = 3;
// Positions in the Tarn set.
inline constexpr int kTarnUnknownHandler = 0;
inline constexpr int kTarnCodeHandler = 1;
inline constexpr int kTarnFileNotFoundHandler = 3;

enum class HandlerStack : int32_t { String = 0, Exception = 1, Tarn = 2, Argument = 3 };

// Which handler a failure goes to.
struct HandlerChoice {
  HandlerStack stack = HandlerStack::Tarn;
  int position = kTarnCodeHandler;
};

struct TarnHandlerSet {
  ErrorCodeHandler unknown;
  ErrorCodeHandler code1;
  ErrorCodeHandler code2;
  FileNotFoundHandler file_not_found;
  ErrorCodeHandler code4;
};

struct HandlerStacks {
  std::vector<StringHandler> strings;
  std::vector<std::vector<ErrorCodeHandler>> exceptions;
  std::vector<TarnHandlerSet> tarn;
  std::vector<std::vector<ArgumentErrorHandler>> arguments;

  uint32_t depth(HandlerStack stack) const;
};

// The handler a failure of `code` goes to unless told otherwise.
HandlerChoice DefaultHandlerFor(const std::string& code, bool has_detail);
// Reads "tarn", "exception" or "argument"; false for anything else.
bool ParseHandlerStack(const std::string& text, HandlerStack* stack);
// Whether `position` exists in a set of that stack.
bool ValidHandlerPosition(HandlerStack stack, int position);

}  // namespace tarn_engine
