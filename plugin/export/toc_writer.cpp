#include "export/toc_writer.h"

#include <memory>

#include "export/create_element.h"
#include "export/geometry.h"

namespace Plumbing = TarnFramework::Model::Plumbing;

namespace {

// The entries gathered for one page; written as one "toc" element once any entry wrote
// something.
class TocPart {
 public:
  void Add(const std::shared_ptr<json::Array>& contents, const RectList& rects) {
    if (!contents->Empty()) {
      auto item = MakeElement(kTocItemType, ElementsBounds(*contents), 0);
      item->Set(kElementContentsKey, json::Value(contents));
      items_->Add(json::Value(item));
    }
    pending_.insert(pending_.end(), rects.begin(), rects.end());
  }

  void WriteTo(json::Array& target) {
    if (pending_.empty()) return;
    auto element = MakeElement(kTocType, ElementsBounds(*items_), 0);
    element->Set(kTocItemsKey, json::Value(items_));
    target.Add(json::Value(element));
    items_ = std::make_shared<json::Array>();
    pending_.clear();
  }

 private:
  std::shared_ptr<json::Array> items_ = std::make_shared<json::Array>();
  RectList pending_;
};

}  // namespace

void WriteToc(CDeviceContext context, ExportState& state, Plumbing::TOC& toc, ListContext& list_context,
              const TocPages& pages) {
  TocPart part;
  for (const auto& object : toc.GetTarnObjects()) {
    if (!object) continue;
    const int page = pages.page_of(*object);
    if (pages.count() < page) {
      while (pages.count() < page) {
        part.WriteTo(pages.current_elements());
        pages.new_page();
      }
      // Entries on a later page are placed by that page's transform.
      context = pages.page_context(page);
    }
    auto contents = std::make_shared<json::Array>();
    RectList rects;
    CreateElement(context, state, *contents, *object, list_context, &rects, GroupOffset{});
    part.Add(contents, rects);
  }
  part.WriteTo(pages.current_elements());
}
