// The document walk of an export: the header, then every page of the model, each written and
// released as soon as the next page starts, so that one page's elements are in memory at a time.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "export/device_context.h"
#include "export/export_state.h"
#include "export/header_footer.h"
#include "export/page.h"
#include "framework/model.h"
#include "json/dictionary.h"

inline constexpr wchar_t kPropertiesKey[] = L"properties";
inline constexpr wchar_t kPagesKey[] = L"pages";
inline constexpr wchar_t kProducer[] = L"VaduduvuraDudevu";
inline constexpr wchar_t kCoordinateSystem[] = L"originTop";
inline constexpr wchar_t kSchemaVersion[] = L"1.0";

// Writes the whole JSON text of the document whose host pointer is `native_document`;
// returns 0. `range` (may be empty) selects the pages written.
int WriteDocument(void* native_document, std::ostream& out, bool paginate,
                  const std::shared_ptr<TarnFramework::PageRange>& range);

class DocumentWriter {
 public:
  DocumentWriter(std::ostream& out, bool paginate, std::shared_ptr<TarnFramework::PageRange> range);
  void Write(void* native_document);

  // The layout page number of a model object: its chunk layout's, its layout object's, or the
  // first of its children's; -1 when it has none.
  int GetPageOf(TarnFramework::Model::Plumbing::TarnObject& object);
  std::shared_ptr<json::Dictionary> PageToJson(const Page& page);

 private:
  void WriteSection(TarnFramework::Model::Plumbing::Section& section);
  CDeviceContext PageContext(int index);
  void CreatePage();
  void FlushPage();
  void NewPage();

  std::ostream& out_;
  bool paginate_;
  std::shared_ptr<TarnFramework::PageRange> range_;
  int first_page_ = 1;
  bool nothing_written_ = true;
  std::shared_ptr<TarnFramework::Model::CoreModel> model_;
  std::shared_ptr<TarnFramework::Model::Layout::LayoutDocument> layout_;
  std::unique_ptr<ExportState> state_;
  ListContext list_context_;
  std::vector<std::shared_ptr<TarnFramework::Model::Layout::LayoutObject>> layout_pages_;
  bool even_pages_ = false;
  // The headers and footers of the latest block; pages created from now on take them.
  std::shared_ptr<HeaderFooterCollection> header_footers_;
  std::vector<std::shared_ptr<Page>> pages_;
  std::shared_ptr<Page> current_;
};
