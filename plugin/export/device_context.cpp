#include "export/device_context.h"

Placement UpdateDeviceContext(CDeviceContext& context, const std::optional<LayoutGeometry>& layout)
{
    if (!layout)
        return Placement{Rect{}, Matrix::Identity(), true};

    const Matrix transform = layout->transform.value_or(Matrix::Identity());
    const Rect local{0.0, 0.0, layout->width, layout->height};
    const bool rightAngled = CheckMatrixAngleIsRight(transform);

    if (context.axisAligned) {
        const Matrix combined = transform * context.matrix;
        if (rightAngled) {
            // Still axis-aligned: the element is placed by its layout bounds.
            context.matrix = combined;
            return Placement{Rect{}, combined, true};
        }
        // From here down, children are placed relative to this element.
        context = CDeviceContext(Matrix::Identity(), false);
        return Placement{local, combined, false};
    }

    if (rightAngled) {
        const Matrix combined = transform * context.matrix;
        const CTarnRect bounds = TransformRect(combined, CTarnRect(0.0, 0.0, layout->width, layout->height));
        context.matrix = combined;
        return Placement{Rect{bounds.x1, bounds.y1, bounds.x2 - bounds.x1, bounds.y2 - bounds.y1}, transform, false};
    }

    context = CDeviceContext(Matrix::Identity(), false);
    return Placement{local, transform, false};
}
