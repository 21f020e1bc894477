// List paragraphs: each is written as a "listItem" (label and body) of a "list" element, nested
// levels as lists inside the items of the enclosing list.
#pragma once

#include <memory>
#include <string>

#include "export/device_context.h"
#include "export/export_state.h"
#include "export/list_container.h"
#include "framework/model.h"
#include "json/array.h"
#include "json/dictionary.h"
#include "json/value.h"

// Writes `paragraph` (already attached to `list`) as a list item whose body holds `element`,
// opening or reusing the list containers it needs; `list_context` then holds the item's
// container. `context` is the context the paragraph was given, before the paragraph's own
// update. On return `paragraph_rect` is the item's body rect, which the paragraph element
// takes as its "rect". Without a layout object for the paragraph nothing is written.
void ProcessList(CDeviceContext context, ExportState& state, json::Array& target,
                 TarnFramework::Model::Plumbing::Paragraph& paragraph, ListContext& list_context,
                 TarnFramework::Model::Plumbing::List& list, Rect& paragraph_rect,
                 const std::shared_ptr<json::Dictionary>& element);

// Makes `list_context` hold an open container of (`list_id`, `level`), creating what is missing.
// With `build_outer_levels`, a deeper level opened without an enclosing list gets the outer
// levels too.
void EnsureListContainer(TarnFramework::Model::Plumbing::List& list, int list_id, int level, const Rect& rect,
                         ListContext& list_context, json::Array& target, bool build_outer_levels);

// A new container with its "list" element; the caller places the element.
std::shared_ptr<ListContainer> CreateListContainer(TarnFramework::Model::Plumbing::List& list, int list_id, int level,
                                                   const Rect& rect, std::shared_ptr<ListContainer> parent);

// Appends one "listItem" to `container` and extends the rects of the container and of every
// enclosing one.
void AddListItem(ListContainer& container, const Rect& label_rect, const std::wstring& label_text,
                 json::Value label_style, const Rect& body_rect, const std::shared_ptr<json::Dictionary>& element);
