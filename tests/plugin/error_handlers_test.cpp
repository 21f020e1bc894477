// The engine's error codes as the plug-in's exceptions: message table, class mapping and the
// handlers the engine calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "framework/error_handlers.h"
#include "framework/exceptions.h"

namespace TarnFramework {
namespace {

struct ThrowCase {
  const char* code;
  const char* detail;
  const std::type_info& type;
  std::string message;
};

std::string ArgumentNullMessage() { return "At least one argument that was passed to the method was null or empty."; }

class ThrowForCodeTest : public testing::TestWithParam<ThrowCase> {};

TEST_P(ThrowForCodeTest, ThrowsTheMappedClassWithTheTableMessage) {
  const ThrowCase& c = GetParam();
  try {
    ThrowForCode(c.code, c.detail);
    FAIL() << "nothing thrown";
  } catch (const FrameworkException& e) {
    EXPECT_EQ(typeid(e), c.type) << typeid(e).name();
    EXPECT_EQ(e.what(), c.message);
    EXPECT_EQ(e.code(), c.code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ThrowForCodeTest,
    testing::Values(
        ThrowCase{"ArgumentNull", "page", typeid(ArgumentException), ArgumentNullMessage() + ", page"},
        ThrowCase{"ArgumentNull", nullptr, typeid(ArgumentException), ArgumentNullMessage()},
        ThrowCase{"NoSuchCode", nullptr, typeid(FrameworkException), "NoSuchCode"},
        ThrowCase{"NoSuchCode", "x", typeid(FrameworkException), "NoSuchCode, x"},
        ThrowCase{"FileSystemError", nullptr, typeid(FrameworkIOException), "FileSystemError"},
        ThrowCase{"SourceDirectoryNotFound", nullptr, typeid(FrameworkIOException),
                  "The source directory does not exist."},
        ThrowCase{"FileHasCopyProtection", nullptr, typeid(PasswordRequiredException),
                  "This PDF file is password protected. Please specify the correct user password or owner password."},
        ThrowCase{"UserButNoOwner", nullptr, typeid(PasswordRequiredException),
                  "A user password was given but the document needs the owner password."},
        ThrowCase{"CoreModelCreationCancelled", nullptr, typeid(OperationCancelledException),
                  "CoreModel creation was cancelled by the user."},
        ThrowCase{"BadDataOpeningFile", nullptr, typeid(BadDataException), "PDF file is corrupt and cannot be opened."},
        ThrowCase{"UnknownFrameworkError", nullptr, typeid(UnknownFrameworkError), "Unknown error in Framework.dll."},
        ThrowCase{"PathTooLong", nullptr, typeid(PathTooLongException), "Path exceeded 260 character path limit."},
        ThrowCase{"DirectoryNotFound", nullptr, typeid(DirectoryNotFoundException), "The directory does not exist."},
        ThrowCase{"FileAlreadyExists", nullptr, typeid(FileAlreadyExistsException),
                  "Failed to overwrite existing file. Call SetOverwriteMode(OverwriteMode::ForceOverwrite)."},
        ThrowCase{"FileAlreadyExists2", nullptr, typeid(FileAlreadyExistsException),
                  "Failed to overwrite existing file. Call with overwrite = true."},
        ThrowCase{"InvalidPageRangeFormat", nullptr, typeid(FormatException), "Input could not be parsed as a PageRange."},
        ThrowCase{"InvalidParameter", "TarnFramework_X: null handle", typeid(ArgumentException),
                  "At least one parameter that was passed to the method was invalid., TarnFramework_X: null handle"},
        ThrowCase{"ConflictingRecontstructionModeAndWorddocumentType", nullptr, typeid(ArgumentException),
                  "The reconstruction mode conflicts with the Word document type."},
        ThrowCase{"ReadonlyObject", nullptr, typeid(InvalidOperationException), "This object is readonly."},
        ThrowCase{"DocumentMustBeOpen", nullptr, typeid(InvalidOperationException), "Document is not Open."},
        ThrowCase{"DontUseCoreModelAfterClose", nullptr, typeid(InvalidOperationException),
                  "The CoreModel has been closed and can no longer be used."},
        ThrowCase{"InvalidFontsDataBase", nullptr, typeid(InvalidOperationException),
                  "The fonts database is not valid."},
        // Mapped by the exact, case-sensitive name only.
        ThrowCase{"argumentnull", nullptr, typeid(FrameworkException), "argumentnull"},
        ThrowCase{"SourceFileNotFound", nullptr, typeid(FrameworkException), "The source file does not exist."},
        ThrowCase{"FontsDataBaseNotFound", nullptr, typeid(FrameworkException), "The fonts database was not found."}));

TEST(ErrorMessage, EveryCodeOfTheTableHasItsOwnSentence) {
  const char* codes[] = {"ArgumentNull", "InvalidParameter", "InvalidPageRangeFormat", "InvalidPdfDateFormat",
                         "ReadonlyObject", "DocumentMustBeOpen", "DocumentAlreadyOpen",
                         "DontUseNativeDocumentAfterClose", "DontUsePagesModelAfterClose",
                         "DontUsePageSourceAfterClose", "DontUsePageHolderAfterClose", "DontUseCoreModelAfterClose",
                         "CoreModelCreationCancelled", "PathMustBeSet", "PathMustBeSetForSave", "PathTooLong",
                         "FileAlreadyExists", "FileAlreadyExists2", "FileHasCopyProtection", "SourceFileNotFound",
                         "SourceDirectoryNotFound", "DirectoryNotFound", "SourceFilesNotDefined",
                         "SourceFilesMustBeOne_", "SourceFilesMustBeOne", "ResultsFilesMustBeOne", "UserButNoOwner",
                         "UserButMustBeOwner", "NoUserAndNoOwner", "BadDataOpeningFile", "DocumentNotModified",
                         "UnknownFrameworkError", "IncorrectOcrLanguage", "MSWordNotInstalled",
                         "PageRangeMultipleFiles", "InvalidImageType", "DPIValueInvalid", "BadHtmlSplittingUsing",
                         "ValidationModePdfInvalid", "ValidationModeAutomaticInvalid",
                         "ValidationModeOtherThanDetectInvalid", "ConflictingRecontstructionModeAndWorddocumentType",
                         "PageRotationAngleInvalid", "PortraitLandscapeNotDone", "SelectedNotDone",
                         "CurrentIsExclusive", "UnsupportedFileType", "DateObjectInvalid", "PagesArrayEmpty",
                         "PdfItemNull", "PdfItemTypeInvalid", "PdfItemAbsent", "PdfItemAlreadyExists",
                         "BadThreadingModel", "InvalidFontsDataBase", "FontsDataBaseNotFound"};
  for (const char* code : codes) {
    const std::string message = GetErrorMessage(code);
    EXPECT_NE(message, code);
    EXPECT_EQ(message.back(), '.') << code;
  }
  EXPECT_EQ(GetErrorMessage("FileNotFound"), "FileNotFound");
  EXPECT_EQ(GetErrorMessage(nullptr), "");
}

TEST(Handlers, FileNotFoundReplacesNonAsciiUnitsAndKeepsThePath) {
  const std::wstring path = L"C:\\a\\\u00e9.pdf";
  try {
    handlers::FileNotFoundHandler(path.c_str());
    FAIL() << "nothing thrown";
  } catch (const FileNotFoundException& e) {
    EXPECT_STREQ(e.what(), "File C:\\a\\?.pdf was not found.");
    EXPECT_EQ(e.code(), "FileNotFound");
    EXPECT_EQ(e.path(), path);
  }
}

TEST(Handlers, UnknownErrorIsAlwaysAnUnknownFrameworkError) {
  try {
    handlers::UnknownErrorHandler("PdfItemAbsent");
    FAIL() << "nothing thrown";
  } catch (const UnknownFrameworkError& e) {
    EXPECT_STREQ(e.what(), "The PDF item does not exist.");
    EXPECT_EQ(e.code(), "PdfItemAbsent");
  }
}

TEST(Handlers, ErrorAndArgumentHandlersThrowForTheirCode) {
  EXPECT_THROW(handlers::ErrorCodeHandler("DocumentMustBeOpen"), InvalidOperationException);
  try {
    handlers::ArgumentErrorHandler("DPIValueInvalid", "0 dpi");
    FAIL() << "nothing thrown";
  } catch (const ArgumentException& e) {
    EXPECT_STREQ(e.what(), "The DPI value is not valid., 0 dpi");
  }
}

TEST(Handlers, StringHandlerKeepsOnlyTheLastText) {
  char* first = handlers::StringHandler("first text");
  EXPECT_STREQ(first, "first text");
  char* second = handlers::StringHandler("second");
  EXPECT_STREQ(second, "second");
}

TEST(Exceptions, CopiesKeepClassMessageCodeAndPath) {
  const FileNotFoundException original("File x was not found.", "FileNotFound", L"x");
  const FileNotFoundException copy(original);
  EXPECT_STREQ(copy.what(), "File x was not found.");
  EXPECT_EQ(copy.code(), "FileNotFound");
  EXPECT_EQ(copy.path(), L"x");
  const FrameworkIOException& as_io = copy;
  EXPECT_EQ(dynamic_cast<const std::runtime_error*>(&as_io), &as_io);
}

}  // namespace
}  // namespace TarnFramework
