#include "export/geometry.h"

#include "json/number.h"

#include <algorithm>
#include <cmath>

namespace {

// Tolerance under which a matrix counts as the identity and is not written.
constexpr double kIdentityTolerance = 0.01;
// Tolerance under which the x axis counts as unrotated without asking atan2.
constexpr double kUnrotatedTolerance = 0.001;
constexpr double kPi = 3.14159265;

double ToSingle(double value)
{
    return static_cast<double>(static_cast<float>(value));
}

// An angle in radians as whole degrees in [-180, 180], halves away from zero.
double WholeDegrees(double radians)
{
    double degrees = radians / kPi * 180.0;
    while (degrees > 180.0)
        degrees -= 360.0;
    while (degrees < -180.0)
        degrees += 360.0;
    return std::round(degrees);
}

bool IsRightAngle(double degrees)
{
    return degrees == -180.0 || degrees == -90.0 || degrees == 0.0 || degrees == 90.0 || degrees == 180.0;
}

const json::Number* NumberAt(const json::Array& array, std::size_t index)
{
    return array[index].As<json::Number>();
}

// The numbers of value when it is an array of exactly count numbers.
bool ReadNumbers(const json::Value& value, std::size_t count, double* numbers)
{
    const auto* array = value.As<json::Array>();
    if (!array || array->Size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const json::Number* number = NumberAt(*array, i);
        if (!number)
            return false;
        numbers[i] = number->Get();
    }
    return true;
}

} // namespace

Matrix operator*(const Matrix& first, const Matrix& second)
{
    Matrix product;
    product.A = first.A * second.A + first.B * second.C;
    product.B = first.A * second.B + first.B * second.D;
    product.C = first.C * second.A + first.D * second.C;
    product.D = first.C * second.B + first.D * second.D;
    product.Tx = first.Tx * second.A + first.Ty * second.C + second.Tx;
    product.Ty = first.Tx * second.B + first.Ty * second.D + second.Ty;
    return product;
}

bool operator==(const Matrix& left, const Matrix& right)
{
    return left.A == right.A && left.B == right.B && left.C == right.C && left.D == right.D &&
           left.Tx == right.Tx && left.Ty == right.Ty;
}

bool operator==(const Rect& left, const Rect& right)
{
    return left.x == right.x && left.y == right.y && left.width == right.width && left.height == right.height;
}

bool CheckMatrixAngleIsRight(const Matrix& m)
{
    // The engine hands matrices over in single precision; judge them at that precision.
    const double a = ToSingle(m.A);
    const double b = ToSingle(m.B);
    const double c = ToSingle(m.C);
    const double d = ToSingle(m.D);

    const bool unrotated = std::fabs(1.0 - a) <= kUnrotatedTolerance && std::fabs(b) <= kUnrotatedTolerance;
    const double xAxis = unrotated ? 0.0 : WholeDegrees(std::atan2(b, a));
    if (!IsRightAngle(xAxis))
        return false;
    return IsRightAngle(WholeDegrees(std::atan2(c, d)));
}

CTarnRect TransformRect(const Matrix& m, const CTarnRect& rect)
{
    if (m.B == 0.0 && m.C == 0.0) {
        const double left = m.A * rect.x1 + m.Tx;
        const double right = m.A * rect.x2 + m.Tx;
        const double top = m.D * rect.y1 + m.Ty;
        const double bottom = m.D * rect.y2 + m.Ty;
        return CTarnRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    }

    const double a = ToSingle(m.A);
    const double b = ToSingle(m.B);
    const double c = ToSingle(m.C);
    const double d = ToSingle(m.D);
    const double xs[4] = {rect.x1, rect.x2, rect.x1, rect.x2};
    const double ys[4] = {rect.y1, rect.y1, rect.y2, rect.y2};
    CTarnRect bounds;
    for (int i = 0; i < 4; ++i) {
        const double x = a * xs[i] + c * ys[i] + m.Tx;
        const double y = b * xs[i] + d * ys[i] + m.Ty;
        if (i == 0) {
            bounds = CTarnRect(x, y, x, y);
        } else {
            bounds.x1 = std::min(bounds.x1, x);
            bounds.y1 = std::min(bounds.y1, y);
            bounds.x2 = std::max(bounds.x2, x);
            bounds.y2 = std::max(bounds.y2, y);
        }
    }
    bounds.reserved = -1;
    return bounds;
}

bool IsIdentity(const Matrix& m, double tolerance)
{
    return std::fabs(1.0 - m.A) <= tolerance && std::fabs(m.B) <= tolerance && std::fabs(m.C) <= tolerance &&
           std::fabs(1.0 - m.D) <= tolerance && std::fabs(m.Tx) <= tolerance && std::fabs(m.Ty) <= tolerance;
}

Rect ApplyMatrixToRect(const Matrix& m, const Rect& rect)
{
    if (IsIdentity(m, kIdentityTolerance))
        return rect;
    const CTarnRect corners(rect.x, rect.y + rect.height, rect.x + rect.width, rect.y);
    const CTarnRect mapped = TransformRect(m, corners);
    return Rect{mapped.x1, mapped.y1, mapped.x2 - mapped.x1, mapped.y2 - mapped.y1};
}

std::shared_ptr<json::Array> RectToArray(const Rect& rect)
{
    auto array = std::make_shared<json::Array>();
    array->Add(rect.x);
    array->Add(rect.y);
    array->Add(rect.x + rect.width);
    array->Add(rect.y + rect.height);
    return array;
}

std::optional<Rect> ArrayToRect(const json::Value& value)
{
    double edges[4];
    if (!ReadNumbers(value, 4, edges))
        return std::nullopt;
    const double width = edges[2] - edges[0];
    const double height = edges[3] - edges[1];
    if (width == 0.0 && height == 0.0)
        return std::nullopt;
    return Rect{edges[0], edges[1], width, height};
}

Matrix MatrixFromArray(const json::Value& value)
{
    double entries[6];
    if (!ReadNumbers(value, 6, entries))
        return Matrix::Identity();
    return Matrix{entries[0], entries[1], entries[2], entries[3], entries[4], entries[5]};
}

Rect UnionRects(const std::vector<Rect>& rects)
{
    bool any = false;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (const Rect& rect : rects) {
        if (rect.width == 0.0 && rect.height == 0.0)
            continue;
        if (!any) {
            left = rect.x;
            top = rect.y;
            right = rect.x + rect.width;
            bottom = rect.y + rect.height;
            any = true;
            continue;
        }
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    if (!any)
        return Rect{};
    return Rect{left, top, right - left, bottom - top};
}

namespace {

Rect ThroughOwnMatrix(const json::Dictionary& element, const Rect& rect)
{
    const json::Value* matrix = element.Find(kElementMatrixKey);
    return matrix ? ApplyMatrixToRect(MatrixFromArray(*matrix), rect) : rect;
}

} // namespace

Rect ElementsBounds(const json::Array& elements)
{
    std::vector<Rect> collected;
    collected.reserve(elements.Size());
    for (const json::Value& element : elements) {
        if (const auto* dictionary = element.As<json::Dictionary>()) {
            const json::Value* contents = dictionary->Find(kElementContentsKey);
            if (const auto* children = contents ? contents->As<json::Array>() : nullptr) {
                collected.push_back(ThroughOwnMatrix(*dictionary, ElementsBounds(*children)));
                continue;
            }
            const json::Value* rectValue = dictionary->Find(kElementRectKey);
            if (const std::optional<Rect> rect = rectValue ? ArrayToRect(*rectValue) : std::nullopt)
                collected.push_back(ThroughOwnMatrix(*dictionary, *rect));
        } else if (const auto* nested = element.As<json::Array>()) {
            collected.push_back(ElementsBounds(*nested));
        }
    }
    return UnionRects(collected);
}

std::shared_ptr<json::Dictionary> MakeElement(std::wstring_view type, const Rect& rect, int groupId)
{
    auto element = std::make_shared<json::Dictionary>();
    element->Set(kElementTypeKey, std::wstring(type));
    element->Set(kElementRectKey, RectToArray(rect));
    if (groupId != 0)
        element->Set(kElementGroupIdKey, groupId);
    return element;
}

std::shared_ptr<json::Dictionary> MakeElementWithMatrix(std::wstring_view type, const Matrix& m, const Rect& rect,
                                                        int groupId)
{
    auto element = MakeElement(type, rect, groupId);
    if (!IsIdentity(m, kIdentityTolerance)) {
        auto entries = std::make_shared<json::Array>();
        for (double entry : {m.A, m.B, m.C, m.D, m.Tx, m.Ty})
            entries->Add(entry);
        element->Set(kElementMatrixKey, entries);
    }
    return element;
}
