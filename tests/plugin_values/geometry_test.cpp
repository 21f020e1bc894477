#include "export/geometry.h"

#include "json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Compact(const json::Primitive& value)
{
    std::ostringstream stream;
    value.Write(stream);
    return stream.str();
}

Matrix Rotation(double degrees, double tx = 0.0, double ty = 0.0)
{
    const double radians = degrees * kPi / 180.0;
    return Matrix{std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), tx, ty};
}

std::pair<double, double> Apply(const Matrix& m, double x, double y)
{
    return {m.A * x + m.C * y + m.Tx, m.B * x + m.D * y + m.Ty};
}

json::Value Numbers(std::initializer_list<double> numbers)
{
    auto array = std::make_shared<json::Array>();
    for (double number : numbers)
        array->Add(number);
    return json::Value(array);
}

TEST(Matrix, ProductAppliesTheFirstMatrixFirst)
{
    const Matrix first{2.0, 0.5, -1.0, 3.0, 4.0, -5.0};
    const Matrix second = Rotation(30.0, 7.0, 11.0);
    const Matrix product = first * second;
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{-3.5, 2.25}}) {
        const auto [x1, y1] = Apply(first, x, y);
        const auto expected = Apply(second, x1, y1);
        const auto actual = Apply(product, x, y);
        EXPECT_NEAR(actual.first, expected.first, 1e-12);
        EXPECT_NEAR(actual.second, expected.second, 1e-12);
    }
    EXPECT_EQ(first * Matrix::Identity(), first);
    EXPECT_EQ(Matrix::Identity() * first, first);
}

TEST(CheckMatrixAngleIsRight, AcceptsOnlyAxesAtMultiplesOfNinetyDegrees)
{
    const struct {
        const char* name;
        Matrix m;
        bool right;
    } cases[] = {
        {"identity", Matrix::Identity(), true},
        {"translation", Matrix{1, 0, 0, 1, 100, -200}, true},
        {"scale", Matrix{2, 0, 0, 3, 0, 0}, true},
        {"mirror", Matrix{-1, 0, 0, 1, 0, 0}, true},
        {"page flip", Matrix{1, 0, 0, -1, 0, 792}, true},
        {"rotation 90", Matrix{0, 1, -1, 0, 0, 0}, true},
        {"rotation -90", Matrix{0, -1, 1, 0, 0, 0}, true},
        {"rotation 180", Matrix{-1, 0, 0, -1, 0, 0}, true},
        {"just past 180", Matrix{-1, 1e-9, -1e-9, -1, 0, 0}, true},
        {"just short of -180", Matrix{-1, -1e-9, 1e-9, -1, 0, 0}, true},
        {"rotation 89.6", Rotation(89.6), true},
        {"rotation 90.4", Rotation(90.4), true},
        {"rotation -89.51", Rotation(-89.51), true},
        {"rotation 89.49", Rotation(89.49), false},
        {"rotation 30", Rotation(30.0), false},
        {"rotation 45", Rotation(45.0), false},
        {"rotation 0.4", Rotation(0.4), true},
        {"rotation 0.6", Rotation(0.6), false},
        {"x axis within 0.001 of unrotated", Matrix{1.0009, 0.0009, 0, 1, 0, 0}, true},
        {"skewed y axis", Matrix{1, 0, 0.5, 1, 0, 0}, false},
        {"skewed x axis", Matrix{1, 0.5, 0, 1, 0, 0}, false},
        {"degenerate", Matrix{0, 0, 0, 0, 0, 0}, true},
        {"not a number", Matrix{std::nan(""), 0, 0, 1, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckMatrixAngleIsRight(c.m), c.right) << c.name;
}

TEST(TransformRect, WithoutRotationScalesEachAxisInDoublePrecision)
{
    const CTarnRect mapped = TransformRect(Matrix{2, 0, 0, -1, 10, 5}, CTarnRect(1, 2, 3, 4));
    EXPECT_EQ(mapped.x1, 12.0);
    EXPECT_EQ(mapped.y1, 1.0);
    EXPECT_EQ(mapped.x2, 16.0);
    EXPECT_EQ(mapped.y2, 3.0);
    EXPECT_EQ(mapped.reserved, -1);

    const CTarnRect fine = TransformRect(Matrix{1.0 + 1e-10, 0, 0, 1, 0, 0}, CTarnRect(0, 0, 1e6, 1));
    EXPECT_DOUBLE_EQ(fine.x2, 1e6 * (1.0 + 1e-10));
    EXPECT_NE(fine.x2, 1e6);
}

TEST(TransformRect, WithRotationBoundsTheFourCornersInSinglePrecision)
{
    const CTarnRect mapped = TransformRect(Matrix{0, 1, -1, 0, 10, 0}, CTarnRect(0, 0, 2, 1));
    EXPECT_EQ(mapped.x1, 9.0);
    EXPECT_EQ(mapped.y1, 0.0);
    EXPECT_EQ(mapped.x2, 10.0);
    EXPECT_EQ(mapped.y2, 2.0);
    EXPECT_EQ(mapped.reserved, -1);

    const CTarnRect diamond = TransformRect(Rotation(45.0), CTarnRect(0, 0, 1, 1));
    EXPECT_NEAR(diamond.x1, -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(diamond.x2, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(diamond.y1, 0.0, 1e-6);
    EXPECT_NEAR(diamond.y2, std::sqrt(2.0), 1e-6);

    // 1 + 1e-10 is 1 in single precision; the translation is not rounded.
    const CTarnRect coarse = TransformRect(Matrix{1.0 + 1e-10, 1e-30, 0, 1, 0.1, 0}, CTarnRect(0, 0, 1e6, 1));
    EXPECT_EQ(coarse.x2, 1e6 + 0.1);
}

TEST(IsIdentity, AllowsTheToleranceInEveryEntry)
{
    EXPECT_TRUE(IsIdentity(Matrix::Identity(), 0.0));
    const double within = 0.0099;
    const double beyond = 0.0101;
    for (int entry = 0; entry < 6; ++entry) {
        for (double sign : {1.0, -1.0}) {
            Matrix near = Matrix::Identity();
            Matrix far = Matrix::Identity();
            double* nearEntries[] = {&near.A, &near.B, &near.C, &near.D, &near.Tx, &near.Ty};
            double* farEntries[] = {&far.A, &far.B, &far.C, &far.D, &far.Tx, &far.Ty};
            *nearEntries[entry] += sign * within;
            *farEntries[entry] += sign * beyond;
            EXPECT_TRUE(IsIdentity(near, 0.01)) << entry;
            EXPECT_FALSE(IsIdentity(far, 0.01)) << entry;
            EXPECT_FALSE(IsIdentity(near, 0.0)) << entry;
        }
    }
}

TEST(RectArrays, RectIsWrittenAsLeftTopRightBottom)
{
    EXPECT_EQ(Compact(*RectToArray(Rect{1.5, 2, 3, 4})), "[1.5,2,4.5,6]");
    const std::optional<Rect> back = ArrayToRect(json::Value(RectToArray(Rect{1.5, 2, 3, 4})));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (Rect{1.5, 2, 3, 4}));
}

TEST(RectArrays, ArrayToRectNeedsFourNumbersAndSomeExtent)
{
    auto mixed = std::make_shared<json::Array>();
    mixed->Add(1);
    mixed->Add(2);
    mixed->Add(L"3");
    mixed->Add(4);
    auto withBool = std::make_shared<json::Array>();
    for (int i = 0; i < 3; ++i)
        withBool->Add(i);
    withBool->Add(true);

    const struct {
        const char* name;
        json::Value value;
        std::optional<Rect> rect;
    } cases[] = {
        {"point", Numbers({10, 20, 10, 20}), std::nullopt},
        {"flat", Numbers({10, 20, 30, 20}), Rect{10, 20, 20, 0}},
        {"thin", Numbers({10, 20, 10, 50}), Rect{10, 20, 0, 30}},
        {"box", Numbers({1, 2, 4, 8}), Rect{1, 2, 3, 6}},
        {"reversed", Numbers({30, 20, 10, 40}), Rect{30, 20, -20, 20}},
        {"three numbers", Numbers({1, 2, 3}), std::nullopt},
        {"five numbers", Numbers({1, 2, 3, 4, 5}), std::nullopt},
        {"a string", json::Value(mixed), std::nullopt},
        {"a boolean", json::Value(withBool), std::nullopt},
        {"a dictionary", json::Value(std::make_shared<json::Dictionary>()), std::nullopt},
        {"a number", json::Value(4), std::nullopt},
        {"empty handle", json::Value(), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Rect> rect = ArrayToRect(c.value);
        ASSERT_EQ(rect.has_value(), c.rect.has_value()) << c.name;
        if (rect) {
            EXPECT_EQ(*rect, *c.rect) << c.name;
        }
    }
}

TEST(MatrixFromArray, ReadsSixNumbersAndOtherwiseGivesTheIdentity)
{
    EXPECT_EQ(MatrixFromArray(Numbers({1, 2, 3, 4, 5, 6})), (Matrix{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(MatrixFromArray(Numbers({1, 2, 3, 4, 5})), Matrix::Identity());
    EXPECT_EQ(MatrixFromArray(Numbers({1, 2, 3, 4, 5, 6, 7})), Matrix::Identity());
    auto mixed = std::make_shared<json::Array>();
    for (int i = 0; i < 5; ++i)
        mixed->Add(i);
    mixed->Add(L"5");
    EXPECT_EQ(MatrixFromArray(json::Value(mixed)), Matrix::Identity());
    EXPECT_EQ(MatrixFromArray(json::Value(2.0)), Matrix::Identity());
    EXPECT_EQ(MatrixFromArray(json::Value()), Matrix::Identity());
}

TEST(UnionRects, BoundsTheRectsThatHaveExtent)
{
    const struct {
        const char* name;
        std::vector<Rect> rects;
        Rect bounds;
    } cases[] = {
        {"none", {}, Rect{}},
        {"only empty ones", {Rect{5, 5, 0, 0}, Rect{100, 100, 0, 0}}, Rect{}},
        {"one", {Rect{10, 20, 5, 6}}, Rect{10, 20, 5, 6}},
        {"empty ones skipped wherever they are",
         {Rect{0, 0, 0, 0}, Rect{10, 10, 5, 5}, Rect{500, -7, 0, 0}},
         Rect{10, 10, 5, 5}},
        {"zero width kept", {Rect{10, 10, 0, 8}, Rect{20, 12, 4, 1}}, Rect{10, 10, 14, 8}},
        {"overlapping", {Rect{0, 0, 10, 10}, Rect{-5, 5, 10, 20}}, Rect{-5, 0, 15, 25}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnionRects(c.rects), c.bounds) << c.name;
}

TEST(MakeElement, WritesTypeRectAndANonZeroGroup)
{
    EXPECT_EQ(Compact(*MakeElement(L"graphic", Rect{1, 2, 3, 4}, 0)), "{\"type\":\"graphic\",\"rect\":[1,2,4,6]}");
    EXPECT_EQ(Compact(*MakeElement(L"image", Rect{0, 0, 1, 1}, -3)),
              "{\"type\":\"image\",\"rect\":[0,0,1,1],\"groupId\":-3}");
}

TEST(MakeElement, MatrixIsWrittenOnlyBeyondTheIdentityTolerance)
{
    const Rect rect{0, 0, 10, 5};
    EXPECT_EQ(Compact(*MakeElementWithMatrix(L"group", Matrix{1.005, 0.009, -0.009, 0.995, 0.01, -0.01}, rect, 0)),
              "{\"type\":\"group\",\"rect\":[0,0,10,5]}");
    EXPECT_EQ(Compact(*MakeElementWithMatrix(L"group", Matrix{1, 0, 0, 1, 0.02, 0}, rect, 4)),
              "{\"type\":\"group\",\"rect\":[0,0,10,5],\"groupId\":4,\"matrix\":[1,0,0,1,0.02,0]}");
    EXPECT_EQ(Compact(*MakeElementWithMatrix(L"textbox", Rotation(45.0, 100, 50), rect, 0)),
              "{\"type\":\"textbox\",\"rect\":[0,0,10,5],\"matrix\":[0.71,0.71,-0.71,0.71,100,50]}");
}

} // namespace
