/*
 * Writes shapes as JSON elements. MakeShapeElement finds a shape's layout object, moves the device
 * context onto it, and builds the element with a rect taken either from the layout bounds shifted
 * by the group offset or from the placement matrix. Graphics and images stop there. Groups and
 * text boxes then pass their children to CreateChildren, which sends each one through
 * CreateElement with the updated context. Each writer takes the context by value, so a shape's
 * update reaches its own children but not its siblings.
 */
#include "export/shape_writers.h"

#include <string>
#include <string_view>

#include "export/create_element.h"
#include "export/layout_geometry.h"

namespace {

// The element of a shape placed by its layout object, with the header keys every shape has.
// `rect` receives the rect written. Null when the shape has no layout object.
std::shared_ptr<json::Dictionary> MakeShapeElement(CDeviceContext& context, ExportState& state, Plumbing::Shape& shape,
                                                   std::wstring_view type, GroupOffset offset, Rect& rect) {
  const auto layout_object = FindLayoutObjectFor(state.Layout(), shape);
  if (!layout_object) return nullptr;
  // UpdateDeviceContext changes `context` in place; the caller's copy therefore carries this
  // shape's placement on to its children.
  const Placement placement = UpdateDeviceContext(context, layout_object);
  // Only the layout-bounds case reads `offset`; a shape placed by a matrix ignores it.
  if (placement.useLayoutBounds) {
    rect = GetShapeRect(state.Layout(), shape, offset.x, offset.y);
    return MakeElement(type, rect, 0);
  }
  rect = placement.rect;
  return MakeElementWithMatrix(type, placement.matrix, rect, 0);
}

// Each key is written only when it has a value: an annot id above zero, or a non-empty alt text.
void AddShapeIdentifiers(json::Dictionary& element, Plumbing::Shape& shape) {
  const int annot_id = shape.GetAnnotID();
  if (annot_id > 0) element.Set(kAnnotIdKey, json::Value(annot_id));
  std::wstring alt_text = shape.GetAltText();
  if (!alt_text.empty()) element.Set(kAltTextKey, json::Value(std::move(alt_text)));
}

std::shared_ptr<json::Dictionary> CreateLeaf(CDeviceContext& context, ExportState& state, json::Array& target,
                                             Plumbing::Shape& shape, std::wstring_view type, RectList* rects,
                                             GroupOffset offset) {
  Rect rect;
  auto element = MakeShapeElement(context, state, shape, type, offset, rect);
  if (!element) return nullptr;
  // The rect is recorded before the element is appended, and in a group before any child's rect,
  // so the list follows the order of writing.
  if (rects != nullptr) rects->push_back(rect);
  AddShapeIdentifiers(*element, shape);
  target.Add(json::Value(element));
  return element;
}

}  // namespace

std::shared_ptr<json::Dictionary> CreateGraphic(CDeviceContext context, ExportState& state, json::Array& target,
                                                Plumbing::Graphic& shape, RectList* rects, GroupOffset offset) {
  return CreateLeaf(context, state, target, shape, kGraphicType, rects, offset);
}

std::shared_ptr<json::Dictionary> CreateImage(CDeviceContext context, ExportState& state, json::Array& target,
                                              Plumbing::ImageShape& shape, RectList* rects, GroupOffset offset) {
  return CreateLeaf(context, state, target, shape, kImageType, rects, offset);
}

std::shared_ptr<json::Dictionary> CreateGroup(CDeviceContext context, ExportState& state, json::Array& target,
                                              Plumbing::Group& shape, RectList* rects, GroupOffset offset) {
  Rect rect;
  auto element = MakeShapeElement(context, state, shape, kGroupType, offset, rect);
  if (!element) return nullptr;
  if (rects != nullptr) rects->push_back(rect);
  AddShapeIdentifiers(*element, shape);
  target.Add(json::Value(element));
  auto contents = std::make_shared<json::Array>();
  element->Set(kElementContentsKey, json::Value(contents));
  // Children of a group are offset by the group's own top-left corner; a child placed by its
  // layout bounds lands relative to it.
  CreateChildren(context, state, shape.GetTarnObjects(), *contents, rects, GroupOffset{rect.x, rect.y});
  return element;
}

std::shared_ptr<json::Dictionary> CreateTextBox(CDeviceContext context, ExportState& state, json::Array& target,
                                                Plumbing::TextBox& shape, RectList* rects, GroupOffset offset) {
  Rect rect;
  auto element = MakeShapeElement(context, state, shape, kTextBoxType, offset, rect);
  if (!element) return nullptr;
  // A zero or negative width or height counts as no extent, e.g. width 0 with height 50; such a
  // box adds no rect of its own.
  const bool has_extent = rect.width > 0 && rect.height > 0;
  if (rects != nullptr && has_extent) rects->push_back(rect);
  AddShapeIdentifiers(*element, shape);
  target.Add(json::Value(element));
  auto contents = std::make_shared<json::Array>();
  element->Set(kElementContentsKey, json::Value(contents));
  // A text box without an extent of its own takes the extent of its children. Their rects are
  // collected also when the caller keeps no list, so that a top-level text box gets it too.
  RectList own_rects;
  // `first_child_rect` marks where this box's children begin in the shared list, so rects that
  // were already there before the box are left out of the union.
  RectList* children_rects = rects != nullptr ? rects : &own_rects;
  const size_t first_child_rect = children_rects->size();
  // Children of a text box get a zero offset, unlike those of a group.
  CreateChildren(context, state, shape.GetTarnObjects(), *contents, children_rects, GroupOffset{});
  if (!has_extent) {
    const RectList appended(children_rects->begin() + static_cast<std::ptrdiff_t>(first_child_rect),
                            children_rects->end());
    const Rect bounds = UnionRects(appended);
    // Children without any extent leave the box where its layout put it.
    const bool children_have_extent = bounds.width != 0 || bounds.height != 0;
    // Replaced where it stands: Set would write the key a second time.
    json::Value* written = element->Find(kElementRectKey);
    if (children_have_extent && written != nullptr) *written = json::Value(RectToArray(bounds));
  }
  return element;
}

void CreateChildren(const CDeviceContext& context, ExportState& state,
                    const std::vector<std::shared_ptr<Plumbing::TarnObject>>& objects, json::Array& target,
                    RectList* rects, GroupOffset offset) {
  // One list context is shared by all the siblings, so list paragraphs that follow one another can
  // continue the same list; null objects are skipped.
  ListContext list_context;
  for (const auto& object : objects) {
    if (!object) continue;
    CreateElement(context, state, target, *object, list_context, rects, offset);
  }
}
