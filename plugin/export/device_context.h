#pragma once

#include "export/geometry.h"

#include <optional>

// The transform carried from a page down through groups, text boxes and cells. Passed by
// value: each element and each child works on its own copy.
class CDeviceContext {
public:
    CDeviceContext() = default;
    CDeviceContext(const Matrix& matrix, bool axisAligned) : matrix(matrix), axisAligned(axisAligned) {}

    Matrix matrix;
    bool axisAligned = true;
};

// What UpdateDeviceContext needs of a layout object: its transform (none: the identity) and
// its size (0 × 0 when it has none).
struct LayoutGeometry {
    std::optional<Matrix> transform;
    double width = 0.0;
    double height = 0.0;
};

// Where an element goes. With useLayoutBounds set the element is written at its layout
// bounds without a matrix; otherwise at rect with matrix.
struct Placement {
    Rect rect;
    Matrix matrix;
    bool useLayoutBounds = true;
};

// Updates context for an element whose layout object has the given geometry; no geometry
// stands for no layout object.
Placement UpdateDeviceContext(CDeviceContext& context, const std::optional<LayoutGeometry>& layout);
