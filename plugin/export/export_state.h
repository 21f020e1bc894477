// What the element writers of one export run share besides their element: the model, its
// layout document and the list numbering.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "export/geometry.h"
#include "framework/model.h"

struct ListContainer;
// The innermost open list, carried from paragraph to paragraph; empty outside a list.
using ListContext = std::shared_ptr<ListContainer>;

// Element writers that are given a list of rects add the rect of each element they write.
using RectList = std::vector<Rect>;

// Where a group's children are offset when they have no layout bounds of their own.
struct GroupOffset {
  double x = 0.0;
  double y = 0.0;
};

class ExportState {
 public:
  ExportState(std::shared_ptr<TarnFramework::Model::CoreModel> model,
              std::shared_ptr<TarnFramework::Model::Layout::LayoutDocument> layout);

  TarnFramework::Model::CoreModel& Model() const { return *model_; }
  // Null when the document has no layout.
  TarnFramework::Model::Layout::LayoutDocument* Layout() const { return layout_.get(); }

  // The document-wide number of a model list: 1, 2, 3 in order of first appearance.
  int ListIdFor(int model_list_id);

 private:
  std::shared_ptr<TarnFramework::Model::CoreModel> model_;
  std::shared_ptr<TarnFramework::Model::Layout::LayoutDocument> layout_;
  std::map<int, int> list_ids_;
};
