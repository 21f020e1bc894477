// Writers of shapes: graphics and images are leaves; groups and text boxes are containers whose
// children go through CreateElement into their "contents".
#pragma once

#include <memory>
#include <vector>

#include "export/device_context.h"
#include "export/export_state.h"
#include "framework/model.h"
#include "json/array.h"
#include "json/dictionary.h"

inline constexpr wchar_t kGraphicType[] = L"graphic";
inline constexpr wchar_t kImageType[] = L"image";
inline constexpr wchar_t kGroupType[] = L"group";
inline constexpr wchar_t kTextBoxType[] = L"textbox";
inline constexpr wchar_t kAnnotIdKey[] = L"annotID";
inline constexpr wchar_t kAltTextKey[] = L"altText";

// Each writer appends its element to `target` and returns it; a shape without a layout object
// is left out (null). `rects` (may be null) collects the rect of what is written; `offset` places
// a shape that has no layout bounds inside its group.
std::shared_ptr<json::Dictionary> CreateGraphic(CDeviceContext context, ExportState& state, json::Array& target,
                                                TarnFramework::Model::Plumbing::Graphic& shape, RectList* rects,
                                                GroupOffset offset);
std::shared_ptr<json::Dictionary> CreateImage(CDeviceContext context, ExportState& state, json::Array& target,
                                              TarnFramework::Model::Plumbing::ImageShape& shape, RectList* rects,
                                              GroupOffset offset);
std::shared_ptr<json::Dictionary> CreateGroup(CDeviceContext context, ExportState& state, json::Array& target,
                                              TarnFramework::Model::Plumbing::Group& shape, RectList* rects,
                                              GroupOffset offset);
std::shared_ptr<json::Dictionary> CreateTextBox(CDeviceContext context, ExportState& state, json::Array& target,
                                                TarnFramework::Model::Plumbing::TextBox& shape, RectList* rects,
                                                GroupOffset offset);

// Writes each of `objects` into `target` through CreateElement, each with its own copy of
// `context`; the children share one list context.
void CreateChildren(const CDeviceContext& context, ExportState& state,
                    const std::vector<std::shared_ptr<TarnFramework::Model::Plumbing::TarnObject>>& objects,
                    json::Array& target, RectList* rects, GroupOffset offset);
