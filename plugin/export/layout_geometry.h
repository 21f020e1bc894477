// Geometry of model objects read through the engine: which layout object shows an object,
// where it lies, and the device context for it.
#pragma once

#include <memory>
#include <optional>

#include "export/device_context.h"
#include "export/geometry.h"
#include "framework/model.h"

namespace Layout = TarnFramework::Model::Layout;
namespace Plumbing = TarnFramework::Model::Plumbing;

Matrix ToMatrix(TarnFramework::Interop::Matrix& matrix);
Rect ToRect(TarnFramework::Interop::RectangleF& rectangle);

// The layout object that shows `object`, found by its identifier when that is above 0.
std::shared_ptr<Layout::LayoutObject> FindLayoutObjectFor(Layout::LayoutDocument* layout, Plumbing::TarnObject& object);
// Where `object` was laid out: a paragraph by its chunk layout, anything else by the bounds
// of its layout object.
std::optional<Rect> GetBoundsFor(Layout::LayoutDocument* layout, Plumbing::TarnObject& object);
// A shape's layout bounds, or else its own offset within its group, and size.
Rect GetShapeRect(Layout::LayoutDocument* layout, Plumbing::Shape& shape, double group_x, double group_y);
// Updates `context` for the element that `layout_object` (may be empty) places.
Placement UpdateDeviceContext(CDeviceContext& context, const std::shared_ptr<Layout::LayoutObject>& layout_object);
