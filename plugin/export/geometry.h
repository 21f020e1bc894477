#pragma once

#include "json/array.h"
#include "json/dictionary.h"
#include "json/value.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Keys of the common element header, and the key under which containers hold their children.
inline constexpr wchar_t kElementTypeKey[] = L"type";
inline constexpr wchar_t kElementRectKey[] = L"rect";
inline constexpr wchar_t kElementGroupIdKey[] = L"groupId";
inline constexpr wchar_t kElementMatrixKey[] = L"matrix";
inline constexpr wchar_t kElementContentsKey[] = L"contents";

// A 2-D affine transform in row-vector form: (x, y) maps to (A·x + C·y + Tx, B·x + D·y + Ty).
struct Matrix {
    double A = 1.0;
    double B = 0.0;
    double C = 0.0;
    double D = 1.0;
    double Tx = 0.0;
    double Ty = 0.0;

    static constexpr Matrix Identity() { return Matrix{}; }
};

// first × second: first is applied first.
Matrix operator*(const Matrix& first, const Matrix& second);

bool operator==(const Matrix& left, const Matrix& right);

// Left, top, width, height in page units.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

bool operator==(const Rect& left, const Rect& right);

// Corner form used while transforming.
class CTarnRect {
public:
    CTarnRect() = default;
    CTarnRect(double left, double top, double right, double bottom) : x1(left), y1(top), x2(right), y2(bottom) {}
    CTarnRect(const CTarnRect&) = default;
    CTarnRect& operator=(const CTarnRect&) = default;
    virtual ~CTarnRect() = default;

    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int reserved = -1;
};

// Whether both axes of m lie at multiples of 90 degrees (to the nearest whole degree).
bool CheckMatrixAngleIsRight(const Matrix& m);

// The axis-aligned bounding box of rect mapped through m.
CTarnRect TransformRect(const Matrix& m, const CTarnRect& rect);

// True when every entry differs from the identity's by at most tolerance.
bool IsIdentity(const Matrix& m, double tolerance);

// The bounding rect of rect mapped through m; unchanged when m is the identity within 0.01.
Rect ApplyMatrixToRect(const Matrix& m, const Rect& rect);

// [left, top, right, bottom].
std::shared_ptr<json::Array> RectToArray(const Rect& rect);

// Reads RectToArray's form back: exactly four numbers, not both right − left and
// bottom − top zero.
std::optional<Rect> ArrayToRect(const json::Value& value);

// [A, B, C, D, Tx, Ty]; anything but an array of six numbers gives the identity.
Matrix MatrixFromArray(const json::Value& value);

// Bounding rect of rects, skipping those whose width and height are both 0; all zeros when
// nothing is left.
Rect UnionRects(const std::vector<Rect>& rects);

// Bounding rect of written elements: containers by their contents, leaves by their rect,
// each through its own matrix when it has one.
Rect ElementsBounds(const json::Array& elements);

// {"type", "rect", and "groupId" only when not 0}.
std::shared_ptr<json::Dictionary> MakeElement(std::wstring_view type, const Rect& rect, int groupId);

// MakeElement, then "matrix" unless m is the identity within 0.01.
std::shared_ptr<json::Dictionary> MakeElementWithMatrix(std::wstring_view type, const Matrix& m, const Rect& rect,
                                                        int groupId);
