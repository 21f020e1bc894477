#include "export/json_export.h"

#include <ostream>
#include <string>

#include "export/document_writer.h"
#include "export/write_filebuf.h"
#include "framework/error_handlers.h"
#include "framework/native_library.h"
#include "framework/page_range.h"
#include "tracer.h"

namespace {

bool ReadBoolOption(const CTarnOptions* options, const wchar_t* name) {
  int value = 0;
  return options != nullptr && options->GetBoolOption(name, &value) && value != 0;
}

std::shared_ptr<TarnFramework::PageRange> ReadPageRange(const CTarnOptions* options) {
  std::wstring text;
  if (options == nullptr || !options->GetStringOption(kPageRangeOption, &text)) return {};
  return TarnFramework::PageRange::SafeParse(text.c_str());
}

}  // namespace

CJsonExport::CJsonExport(const wchar_t* target_path, CTarnDocBase* document) : CTarnExport(target_path, document) {}

CJsonExport::~CJsonExport() = default;

int CJsonExport::Run() {
  TraceScope scope(L"%ls", kRunScopeName);
  try {
    TarnFramework::LoadNativeLibraryFromSupportDirectory();
    TarnFramework::RegisterHandlers();
    // Declared before every engine object of the run, so that those are released while the
    // handlers are still there to report a failure.
    TarnFramework::HandlerRegistrationScope registration;

    CTarnDocBase* document = GetDocument();
    const CTarnOptions* options = document != nullptr ? document->GetOptions() : nullptr;
    const bool paginate = ReadBoolOption(options, kTargetPaginationOption) ||
                          ReadBoolOption(options, kSourcePaginationOption);
    const auto range = ReadPageRange(options);

    CWriteFilebuf file;
    if (!file.Open(GetTargetPath())) return kTarnResultOutputNotOpened;
    std::ostream out(&file);
    WriteDocument(document, out, paginate, range);
    out.flush();
    // A document that did not reach the disk is not a success.
    if (file.close() == nullptr || !out.good()) return kTarnResultFailure;
    return kTarnResultSuccess;
  } catch (...) {
    return kTarnResultFailure;
  }
}
