#include "export/layout_geometry.h"


Matrix ToMatrix(TarnFramework::Interop::Matrix& matrix) {
  return Matrix{matrix.A(), matrix.B(), matrix.C(), matrix.D(), matrix.Tx(), matrix.Ty()};
}

Rect ToRect(TarnFramework::Interop::RectangleF& rectangle) {
  return Rect{rectangle.getLeft(), rectangle.getTop(), rectangle.getWidth(), rectangle.getHeight()};
}

std::shared_ptr<Layout::LayoutObject> FindLayoutObjectFor(Layout::LayoutDocument* layout, Plumbing::TarnObject& object) {
  if (layout == nullptr) return {};
  const int id = object.GetID();
  if (id <= 0) return {};
  return layout->FindLayoutObject(static_cast<uint32_t>(id));
}

std::optional<Rect> GetBoundsFor(Layout::LayoutDocument* layout, Plumbing::TarnObject& object) {
  if (dynamic_cast<Plumbing::Paragraph*>(&object) != nullptr) {
    if (auto chunks = Layout::LayoutChunkParagraph::GetChunkParagraph(object)) {
      if (auto bounds = chunks->GetBounds()) return ToRect(*bounds);
      return std::nullopt;
    }
  }
  const int id = object.GetID();
  if (id < 0 || layout == nullptr) return std::nullopt;
  auto layout_object = layout->FindLayoutObject(static_cast<uint32_t>(id));
  if (!layout_object) return std::nullopt;
  auto bounds = layout_object->GetBounds();
  if (!bounds) return std::nullopt;
  return ToRect(*bounds);
}

Rect GetShapeRect(Layout::LayoutDocument* layout, Plumbing::Shape& shape, double group_x, double group_y) {
  if (auto bounds = GetBoundsFor(layout, shape)) return *bounds;
  Rect rect;
  if (auto placement = shape.GetTransform()) {
    rect.x = placement->XOffset_get() + group_x;
    rect.y = placement->YOffset_get() + group_y;
  } else {
    rect.x = group_x;
    rect.y = group_y;
  }
  rect.width = shape.Width_get();
  rect.height = shape.Height_get();
  return rect;
}

Placement UpdateDeviceContext(CDeviceContext& context, const std::shared_ptr<Layout::LayoutObject>& layout_object) {
  if (!layout_object) return UpdateDeviceContext(context, std::optional<LayoutGeometry>());
  LayoutGeometry geometry;
  if (auto transform = layout_object->GetTransform()) geometry.transform = ToMatrix(*transform);
  if (auto size = layout_object->GetSize()) {
    geometry.width = size->getX();
    geometry.height = size->getY();
  }
  return UpdateDeviceContext(context, std::optional<LayoutGeometry>(geometry));
}
