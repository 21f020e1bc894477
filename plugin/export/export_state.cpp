#include "export/export_state.h"

ExportState::ExportState(std::shared_ptr<TarnFramework::Model::CoreModel> model,
                         std::shared_ptr<TarnFramework::Model::Layout::LayoutDocument> layout)
    : model_(std::move(model)), layout_(std::move(layout)) {}

int ExportState::ListIdFor(int model_list_id) {
  const auto [entry, added] = list_ids_.try_emplace(model_list_id, static_cast<int>(list_ids_.size()) + 1);
  (void)added;
  return entry->second;
}
