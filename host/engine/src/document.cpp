#include "document.h"

#include "engine.h"

namespace tarn_engine {

Document::Document() = default;

Document::~Document() { Engine::instance().unregister_collections(*this); }

std::vector<const Collection*> Document::collections() const {
  std::vector<const Collection*> list{&layout_pages};
  for (const auto& node : nodes) {
    if (auto model = dynamic_cast<const ModelObject*>(node.get())) {
      list.push_back(&model->objects);
      list.push_back(&model->runs);
      list.push_back(&model->rows);
    } else if (auto layout = dynamic_cast<const LayoutObject*>(node.get())) {
      list.push_back(&layout->children);
    } else if (auto row = dynamic_cast<const Row*>(node.get())) {
      list.push_back(&row->cells);
    } else if (auto paragraph = dynamic_cast<const ChunkParagraph*>(node.get())) {
      list.push_back(&paragraph->lines);
    } else if (auto line = dynamic_cast<const ChunkLine*>(node.get())) {
      list.push_back(&line->chunks);
    }
  }
  return list;
}

}  // namespace tarn_engine
