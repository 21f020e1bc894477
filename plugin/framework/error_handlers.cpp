#include "framework/error_handlers.h"

#include <map>

#include "framework/exceptions.h"
#include "framework/native_library.h"

namespace TarnFramework {
namespace {

bool g_registered = false;
bool g_registration_in_progress = false;
std::string g_string_buffer;

const std::map<std::string, std::string>& ErrorTable() {
  static const std::map<std::string, std::string> table = {
      {"ArgumentNull", "At least one argument that was passed to the method was null or empty."},
      {"InvalidParameter", "At least one parameter that was passed to the method was invalid."},
      {"InvalidPageRangeFormat", "Input could not be parsed as a PageRange."},
      {"InvalidPdfDateFormat", "Input could not be parsed as a PDF date."},
      {"ReadonlyObject", "This object is readonly."},
      {"DocumentMustBeOpen", "Document is not Open."},
      {"DocumentAlreadyOpen", "Document is already open."},
      {"DontUseNativeDocumentAfterClose", "The native document has been closed and can no longer be used."},
      {"DontUsePagesModelAfterClose", "The pages model has been closed and can no longer be used."},
      {"DontUsePageSourceAfterClose", "The page source has been closed and can no longer be used."},
      {"DontUsePageHolderAfterClose", "The page holder has been closed and can no longer be used."},
      {"DontUseCoreModelAfterClose", "The CoreModel has been closed and can no longer be used."},
      {"CoreModelCreationCancelled", "CoreModel creation was cancelled by the user."},
      {"PathMustBeSet", "A path must be set."},
      {"PathMustBeSetForSave", "A path must be set before saving."},
      {"PathTooLong", "Path exceeded 260 character path limit."},
      {"FileAlreadyExists", "Failed to overwrite existing file. Call SetOverwriteMode(OverwriteMode::ForceOverwrite)."},
      {"FileAlreadyExists2", "Failed to overwrite existing file. Call with overwrite = true."},
      {"FileHasCopyProtection",
       "This PDF file is password protected. Please specify the correct user password or owner password."},
      {"SourceFileNotFound", "The source file does not exist."},
      {"SourceDirectoryNotFound", "The source directory does not exist."},
      {"DirectoryNotFound", "The directory does not exist."},
      {"SourceFilesNotDefined", "No source files were given."},
      {"SourceFilesMustBeOne_", "Exactly one source file must be given."},
      {"SourceFilesMustBeOne", "Exactly one source file must be given."},
      {"ResultsFilesMustBeOne", "Exactly one result file must be given."},
      {"UserButNoOwner", "A user password was given but the document needs the owner password."},
      {"UserButMustBeOwner", "The operation needs the owner password, not the user password."},
      {"NoUserAndNoOwner", "The document is password protected and no password was given."},
      {"BadDataOpeningFile", "PDF file is corrupt and cannot be opened."},
      {"DocumentNotModified", "The document has not been modified."},
      {"UnknownFrameworkError", "Unknown error in Framework.dll."},
      {"IncorrectOcrLanguage", "The OCR language is not valid."},
      {"MSWordNotInstalled", "Microsoft Word is not installed."},
      {"PageRangeMultipleFiles", "A page range cannot be used with more than one file."},
      {"InvalidImageType", "The image type is not valid."},
      {"DPIValueInvalid", "The DPI value is not valid."},
      {"BadHtmlSplittingUsing", "The HTML splitting option is not valid here."},
      {"ValidationModePdfInvalid", "The PDF validation mode is not valid."},
      {"ValidationModeAutomaticInvalid", "The automatic validation mode is not valid here."},
      {"ValidationModeOtherThanDetectInvalid", "Only the detect validation mode is valid here."},
      {"ConflictingRecontstructionModeAndWorddocumentType",
       "The reconstruction mode conflicts with the Word document type."},
      {"PageRotationAngleInvalid", "The page rotation angle is not valid."},
      {"PortraitLandscapeNotDone", "The portrait or landscape change was not done."},
      {"SelectedNotDone", "The operation on the selection was not done."},
      {"CurrentIsExclusive", "The current option excludes this one."},
      {"UnsupportedFileType", "The file type is not supported."},
      {"DateObjectInvalid", "The date object is not valid."},
      {"PagesArrayEmpty", "The pages array is empty."},
      {"PdfItemNull", "The PDF item is null."},
      {"PdfItemTypeInvalid", "The PDF item has the wrong type."},
      {"PdfItemAbsent", "The PDF item does not exist."},
      {"PdfItemAlreadyExists", "The PDF item already exists."},
      {"BadThreadingModel", "The threading model is not supported."},
      {"InvalidFontsDataBase", "The fonts database is not valid."},
      {"FontsDataBaseNotFound", "The fonts database was not found."},
  };
  return table;
}

bool IsOneOf(const std::string& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes) {
    if (code == c) return true;
  }
  return false;
}

}  // namespace

std::string GetErrorMessage(const char* code) {
  if (code == nullptr) return {};
  const auto& table = ErrorTable();
  auto it = table.find(code);
  return it != table.end() ? it->second : std::string(code);
}

void ThrowForCode(const char* code, const char* detail) {
  std::string message = GetErrorMessage(code);
  if (detail != nullptr) {
    message += ", ";
    message += detail;
  }
  const std::string name = code != nullptr ? code : "";
  if (name == "CoreModelCreationCancelled") throw OperationCancelledException(message, name);
  if (name == "BadDataOpeningFile") throw BadDataException(message, name);
  if (name == "UnknownFrameworkError") throw UnknownFrameworkError(message, name);
  if (IsOneOf(name, {"FileSystemError", "SourceDirectoryNotFound"})) throw FrameworkIOException(message, name);
  if (name == "PathTooLong") throw PathTooLongException(message, name);
  if (name == "DirectoryNotFound") throw DirectoryNotFoundException(message, name);
  if (IsOneOf(name, {"FileAlreadyExists", "FileAlreadyExists2"})) throw FileAlreadyExistsException(message, name);
  if (IsOneOf(name, {"InvalidPageRangeFormat", "InvalidPdfDateFormat"})) throw FormatException(message, name);
  if (IsOneOf(name, {"ArgumentNull", "PathMustBeSet", "DPIValueInvalid", "InvalidParameter", "InvalidImageType",
                     "CurrentIsExclusive", "IncorrectOcrLanguage", "PathMustBeSetForSave", "SourceFilesMustBeOne",
                     "SourceFilesMustBeOne_", "SourceFilesNotDefined", "BadHtmlSplittingUsing",
                     "PageRangeMultipleFiles", "PageRotationAngleInvalid", "ValidationModePdfInvalid",
                     "ValidationModeAutomaticInvalid", "ValidationModeOtherThanDetectInvalid",
                     "ConflictingRecontstructionModeAndWorddocumentType"})) {
    throw ArgumentException(message, name);
  }
  if (IsOneOf(name, {"ReadonlyObject", "DocumentMustBeOpen", "DocumentAlreadyOpen", "DontUseCoreModelAfterClose",
                     "DontUsePageHolderAfterClose", "DontUsePageSourceAfterClose", "DontUsePagesModelAfterClose",
                     "DontUseNativeDocumentAfterClose", "InvalidFontsDataBase"})) {
    throw InvalidOperationException(message, name);
  }
  if (IsOneOf(name, {"UserButNoOwner", "NoUserAndNoOwner", "UserButMustBeOwner", "FileHasCopyProtection"})) {
    throw PasswordRequiredException(message, name);
  }
  throw FrameworkException(message, name);
}

namespace handlers {

char* StringHandler(const char* text) {
  g_string_buffer = text != nullptr ? text : "";
  return g_string_buffer.data();
}

void ErrorCodeHandler(const char* code) { ThrowForCode(code, nullptr); }

void ArgumentErrorHandler(const char* code, const char* detail) { ThrowForCode(code, detail); }

void UnknownErrorHandler(const char* code) {
  throw UnknownFrameworkError(GetErrorMessage(code), code != nullptr ? code : "");
}

void FileNotFoundHandler(const wchar_t* path) {
  std::wstring wide = path != nullptr ? path : L"";
  std::string narrow;
  narrow.reserve(wide.size());
  for (wchar_t unit : wide) narrow += static_cast<unsigned>(unit) < 128 ? static_cast<char>(unit) : '?';
  throw FileNotFoundException("File " + narrow + " was not found.", kFileNotFoundCode, wide);
}

}  // namespace handlers

void RegisterHandlers() {
  if (g_registered) {
    g_registered = false;
    return;
  }
  using PushString = void(NativeStringHandler);
  using PushExceptions = void(NativeErrorCodeHandler, NativeErrorCodeHandler, NativeErrorCodeHandler,
                              NativeErrorCodeHandler, NativeErrorCodeHandler, NativeErrorCodeHandler,
                              NativeErrorCodeHandler, NativeErrorCodeHandler, NativeErrorCodeHandler,
                              NativeErrorCodeHandler, NativeErrorCodeHandler);
  using PushTarnExceptions = void(NativeErrorCodeHandler, NativeErrorCodeHandler, NativeErrorCodeHandler,
                                  NativeFileNotFoundHandler, NativeErrorCodeHandler);
  using PushArgumentExceptions = void(NativeArgumentErrorHandler, NativeArgumentErrorHandler,
                                      NativeArgumentErrorHandler);

  // Resolving may load the engine, whose load-time registration must then stand aside.
  g_registration_in_progress = true;
  PushString* push_string = nullptr;
  PushExceptions* push_exceptions = nullptr;
  PushTarnExceptions* push_tarn = nullptr;
  PushArgumentExceptions* push_argument = nullptr;
  try {
    push_string = NativeFunction<PushString>("PushStringHandler");
    push_exceptions = NativeFunction<PushExceptions>("PushExceptionHandlers");
    push_tarn = NativeFunction<PushTarnExceptions>("PushTarnExceptionHandlers");
    push_argument = NativeFunction<PushArgumentExceptions>("PushArgumentExceptionHandlers");
  } catch (...) {
    g_registration_in_progress = false;
    throw;
  }
  g_registration_in_progress = false;

  using namespace handlers;
  push_string(StringHandler);
  push_exceptions(ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler,
                  ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler, ErrorCodeHandler,
                  ErrorCodeHandler);
  push_tarn(UnknownErrorHandler, ErrorCodeHandler, ErrorCodeHandler, FileNotFoundHandler, ErrorCodeHandler);
  push_argument(ArgumentErrorHandler, ArgumentErrorHandler, ArgumentErrorHandler);
}

void UnregisterHandlers() {
  g_registered = false;
  static const auto pop_string = NativeFunction<void()>("PopStringHandler");
  static const auto pop_exceptions = NativeFunction<void()>("PopExceptionHandlers");
  static const auto pop_tarn = NativeFunction<void()>("PopTarnExceptionHandlers");
  static const auto pop_argument = NativeFunction<void()>("PopArgumentExceptionHandlers");
  pop_string();
  pop_exceptions();
  pop_tarn();
  pop_argument();
}

void OnNativeLibraryLoaded() {
  if (g_registration_in_progress) return;
  if (g_registered) UnregisterHandlers();
  RegisterHandlers();
  g_registered = true;
}

void ReleaseHandlerRegistration() {
  if (g_registered) {
    try {
      UnregisterHandlers();
    } catch (...) {
      // Nothing left to pop from.
    }
  }
  g_registered = false;
  g_registration_in_progress = false;
}

HandlerRegistrationScope::~HandlerRegistrationScope() {
  try {
    UnregisterHandlers();
  } catch (...) {
    // The engine went away under the run; there is nothing left to pop.
  }
}

}  // namespace TarnFramework
