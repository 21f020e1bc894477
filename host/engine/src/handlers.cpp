#include "handlers.h"

namespace tarn_engine {
namespace {

constexpr char kUnknownFrameworkErrorCode[] = "UnknownFrameworkError";
constexpr char kFileNotFoundCode[] = "FileNotFound";

}  // namespace

uint32_t HandlerStacks::depth(HandlerStack stack) const {
  switch (stack) {
    case HandlerStack::String:
      return static_cast<uint32_t>(strings.size());
    case HandlerStack::Exception:
      return static_cast<uint32_t>(exceptions.size());
    case HandlerStack::Tarn:
      return static_cast<uint32_t>(tarn.size());
    case HandlerStack::Argument:
      return static_cast<uint32_t>(arguments.size());
  }
  return 0;
}

HandlerChoice DefaultHandlerFor(const std::string& code, bool has_detail) {
  if (code == kUnknownFrameworkErrorCode) return {HandlerStack::Tarn, kTarnUnknownHandler};
  if (code == kFileNotFoundCode) return {HandlerStack::Tarn, kTarnFileNotFoundHandler};
  if (has_detail) return {HandlerStack::Argument, 0};
  return {HandlerStack::Tarn, kTarnCodeHandler};
}

bool ParseHandlerStack(const std::string& text, HandlerStack* stack) {
  if (text == "tarn") {
    *stack = HandlerStack::Tarn;
  } else if (text == "exception") {
    *stack = HandlerStack::Exception;
  } else if (text == "argument") {
    *stack = HandlerStack::Argument;
  } else {
    return false;
  }
  return true;
}

bool ValidHandlerPosition(HandlerStack stack, int position) {
  switch (stack) {
    case HandlerStack::Exception:
      return position >= 0 && position < kExceptionHandlerCount;
    case HandlerStack::Tarn:
      return position >= 0 && position < kTarnHandlerCount;
    case HandlerStack::Argument:
      return position >= 0 && position < kArgumentHandlerCount;
    case HandlerStack::String:
      return false;
  }
  return false;
}

}  // namespace tarn_engine
