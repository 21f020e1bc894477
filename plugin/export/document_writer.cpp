#include "export/document_writer.h"

#include <stdexcept>

#include "export/create_element.h"
#include "export/layout_geometry.h"
#include "export/toc_writer.h"
#include "framework/type_codes.h"
#include "json/write_quoted.h"

namespace Model = TarnFramework::Model;

namespace {

constexpr wchar_t kPageNumberKey[] = L"pageNumber";
constexpr wchar_t kRotationKey[] = L"rotation";
constexpr wchar_t kWidthKey[] = L"width";
constexpr wchar_t kHeightKey[] = L"height";
constexpr wchar_t kElementsKey[] = L"elements";
constexpr wchar_t kProducerKey[] = L"producer";
constexpr wchar_t kCoordinateSystemKey[] = L"coordinateSystem";
constexpr wchar_t kSchemaVersionKey[] = L"schemaVersion";
constexpr char kModelNotWrappedMessage[] = "The host document could not be wrapped as a model.";

}  // namespace

int WriteDocument(void* native_document, std::ostream& out, bool paginate,
                  const std::shared_ptr<TarnFramework::PageRange>& range) {
  DocumentWriter writer(out, paginate, range);
  writer.Write(native_document);
  return 0;
}

DocumentWriter::DocumentWriter(std::ostream& out, bool paginate, std::shared_ptr<TarnFramework::PageRange> range)
    : out_(out), paginate_(paginate), range_(std::move(range)) {
  if (range_) first_page_ = range_->First_get();
}

void DocumentWriter::Write(void* native_document) {
  model_ = Model::CoreModel::WrapNativeModel(native_document);
  if (!model_) throw std::runtime_error(kModelNotWrappedMessage);
  layout_ = model_->GetLayout();
  if (auto section = model_->GetDefaultSection()) even_pages_ = section->HasDifferentHeaderFooterForEvenPages_get();
  if (layout_) layout_pages_ = layout_->GetLayoutObjects();
  state_ = std::make_unique<ExportState>(model_, layout_);

  auto header = std::make_shared<json::Dictionary>();
  header->Set(kProducerKey, json::Value(kProducer));
  header->Set(kCoordinateSystemKey, json::Value(kCoordinateSystem));
  header->Set(kSchemaVersionKey, json::Value(kSchemaVersion));
  out_ << "{";
  json::WriteQuoted(out_, kPropertiesKey);
  out_ << ":";
  header->Write(out_);
  out_ << ",";
  json::WriteQuoted(out_, kPagesKey);
  out_ << ":[";

  if (auto topic = model_->GetTopic()) {
    for (const auto& object : topic->GetTarnObjects()) {
      if (auto* section = dynamic_cast<Model::Plumbing::Section*>(object.get())) {
        WriteSection(*section);
      } else if (auto* block = dynamic_cast<Model::Plumbing::HeaderFooterBlockCollection*>(object.get())) {
        // Templates are placed on the page as laid out, independent of any one page's transform.
        header_footers_ = CreateHeaderFooterCollection(CDeviceContext(), *state_, *block, even_pages_, header_footers_);
      }
      // Other topic objects are not content.
    }
  }
  if (layout_) {
    const int count = layout_->Count_get();
    while (static_cast<int>(pages_.size()) < count) NewPage();
  }
  FlushPage();
  out_ << "]}";
}

void DocumentWriter::WriteSection(Model::Plumbing::Section& section) {
  if (!current_ || !paginate_) NewPage();
  list_context_.reset();
  for (const auto& object : section.GetTarnObjects()) {
    if (!object) continue;
    int index = GetPageOf(*object);
    // Only an object without a layout position is moved onto the range's first page: moving
    // laid-out objects of earlier pages there would write them on a page they are not on.
    if (index < 1 && static_cast<int>(pages_.size()) < first_page_) index = first_page_;
    while (static_cast<int>(pages_.size()) < index) NewPage();
    const CDeviceContext context = PageContext(index);
    if (auto* toc = dynamic_cast<Model::Plumbing::TOC*>(object.get())) {
      // Like any element that is not a paragraph, a table of contents ends the open list, and
      // a list among its entries ends with it.
      list_context_.reset();
      const TocPages pages{[this] { return static_cast<int>(pages_.size()); },
                           [this](Model::Plumbing::TarnObject& entry) { return GetPageOf(entry); },
                           [this] { NewPage(); }, [this]() -> json::Array& { return *current_->elements; },
                           [this](int page) { return PageContext(page); }};
      WriteToc(context, *state_, *toc, list_context_, pages);
      list_context_.reset();
      continue;
    }
    CreateElement(context, *state_, *current_->elements, *object, list_context_, nullptr, GroupOffset{});
  }
}

CDeviceContext DocumentWriter::PageContext(int index) {
  if (index < 1 || index > static_cast<int>(layout_pages_.size())) return CDeviceContext();
  const auto& page = layout_pages_[index - 1];
  if (!page) return CDeviceContext();
  auto transform = page->GetTransform();
  if (!transform) return CDeviceContext();
  return CDeviceContext(ToMatrix(*transform), true);
}

int DocumentWriter::GetPageOf(Model::Plumbing::TarnObject& object) {
  if (dynamic_cast<Model::Plumbing::Paragraph*>(&object) != nullptr) {
    if (auto chunks = Model::Layout::LayoutChunkParagraph::GetChunkParagraph(object)) return chunks->PageNumber_get();
  }
  const int id = object.GetID();
  if (id >= 0 && layout_) {
    if (auto layout_object = layout_->FindLayoutObject(static_cast<uint32_t>(id))) {
      const int page = layout_object->GetPageNumber();
      if (page > 0) return page;
    }
  }
  if (auto* collection = dynamic_cast<Model::Plumbing::TarnCollection*>(&object)) {
    for (const auto& child : collection->GetTarnObjects()) {
      if (!child) continue;
      const int page = GetPageOf(*child);
      if (page > 0) return page;
    }
  }
  if (auto* table = dynamic_cast<Model::Plumbing::Table*>(&object)) {
    for (const auto& row : table->GetRows()) {
      if (!row) continue;
      for (const auto& cell : row->GetCells()) {
        if (!cell) continue;
        const int page = GetPageOf(*cell);
        if (page >= 1) return page;
      }
    }
  }
  return -1;
}

void DocumentWriter::CreatePage() {
  auto page = std::make_shared<Page>();
  page->number = static_cast<int>(pages_.size()) + 1;
  page->rotation = model_->GetPageWasAutoRotated(static_cast<uint32_t>(page->number));
  page->elements = std::make_shared<json::Array>();
  page->header_footers = header_footers_;
  ChooseHeaderFooter(pages_, *page);
  int pages_seen = 0;
  for (const auto& layout_object : layout_pages_) {
    if (!layout_object || layout_object->GetObjectType() != Model::Layout::kLayoutPageType) continue;
    if (++pages_seen != page->number) continue;
    if (auto size = layout_object->GetSize()) {
      page->width = size->getX();
      page->height = size->getY();
    }
    break;
  }
  pages_.push_back(page);
  current_ = page;
}

void DocumentWriter::FlushPage() {
  if (!current_) return;
  if (range_ && !range_->ContainsPage(current_->number)) return;
  if (!nothing_written_) out_ << ",";
  PageToJson(*current_)->Write(out_);
  out_.flush();
  nothing_written_ = false;
}

void DocumentWriter::NewPage() {
  FlushPage();
  // The open list was written with its page: a list that goes on continues in a new list
  // element on the next page.
  list_context_.reset();
  if (current_) {
    current_->elements.reset();
    current_->header.reset();
    current_->footer.reset();
  }
  CreatePage();
}

std::shared_ptr<json::Dictionary> DocumentWriter::PageToJson(const Page& page) {
  auto properties = std::make_shared<json::Dictionary>();
  properties->Set(kPageNumberKey, json::Value(page.number));
  properties->Set(kRotationKey, json::Value(page.rotation));
  if (page.width > 0 && page.height > 0) {
    properties->Set(kWidthKey, json::Value(page.width));
    properties->Set(kHeightKey, json::Value(page.height));
  }
  auto elements = std::make_shared<json::Array>();
  if (page.header && page.header->contents && !page.header->contents->Empty()) HeaderFooterToJson(*page.header, *elements);
  if (page.elements) elements->Append(*page.elements);
  if (page.footer && page.footer->contents && !page.footer->contents->Empty()) HeaderFooterToJson(*page.footer, *elements);
  auto result = std::make_shared<json::Dictionary>();
  result->Set(kPropertiesKey, json::Value(properties));
  result->Set(kElementsKey, json::Value(elements));
  return result;
}
