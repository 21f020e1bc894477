// The exceptions that engine failures surface as.
#pragma once

#include <stdexcept>
#include <string>

namespace TarnFramework {

class FrameworkException : public std::runtime_error {
 public:
  FrameworkException(const std::string& message, const std::string& code)
      : std::runtime_error(message), code_(code) {}
  FrameworkException(const FrameworkException&) = default;
  // The engine's error code name.
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

#define TARN_FRAMEWORK_EXCEPTION(Name, Base)                                                    \
  class Name : public Base {                                                                    \
   public:                                                                                      \
    Name(const std::string& message, const std::string& code) : Base(message, code) {}          \
    Name(const Name&) = default;                                                                \
  }

TARN_FRAMEWORK_EXCEPTION(OperationCancelledException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(BadDataException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(UnknownFrameworkError, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(FormatException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(ArgumentException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(InvalidOperationException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(PasswordRequiredException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(FrameworkIOException, FrameworkException);
TARN_FRAMEWORK_EXCEPTION(PathTooLongException, FrameworkIOException);
TARN_FRAMEWORK_EXCEPTION(DirectoryNotFoundException, FrameworkIOException);
TARN_FRAMEWORK_EXCEPTION(FileAlreadyExistsException, FrameworkIOException);

#undef TARN_FRAMEWORK_EXCEPTION

class FileNotFoundException : public FrameworkIOException {
 public:
  FileNotFoundException(const std::string& message, const std::string& code, const std::wstring& path)
      : FrameworkIOException(message, code), path_(path) {}
  FileNotFoundException(const FileNotFoundException&) = default;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

}  // namespace TarnFramework
