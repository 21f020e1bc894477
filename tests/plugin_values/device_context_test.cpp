#include "export/device_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

Matrix Rotation(double degrees, double tx = 0.0, double ty = 0.0)
{
    const double radians = degrees * kPi / 180.0;
    return Matrix{std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), tx, ty};
}

const Matrix kPageTransform{1, 0, 0, -1, 0, 792};

LayoutGeometry Layout(const Matrix& transform, double width, double height)
{
    return LayoutGeometry{transform, width, height};
}

void ExpectMatrix(const Matrix& actual, const Matrix& expected)
{
    EXPECT_NEAR(actual.A, expected.A, 1e-9);
    EXPECT_NEAR(actual.B, expected.B, 1e-9);
    EXPECT_NEAR(actual.C, expected.C, 1e-9);
    EXPECT_NEAR(actual.D, expected.D, 1e-9);
    EXPECT_NEAR(actual.Tx, expected.Tx, 1e-9);
    EXPECT_NEAR(actual.Ty, expected.Ty, 1e-9);
}

void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.width, expected.width, 1e-6);
    EXPECT_NEAR(actual.height, expected.height, 1e-6);
}

TEST(UpdateDeviceContext, WithoutLayoutObjectNothingChanges)
{
    for (bool aligned : {true, false}) {
        CDeviceContext context(kPageTransform, aligned);
        const Placement placement = UpdateDeviceContext(context, std::nullopt);
        EXPECT_EQ(context.matrix, kPageTransform);
        EXPECT_EQ(context.axisAligned, aligned);
        EXPECT_EQ(placement.rect, Rect{});
        EXPECT_EQ(placement.matrix, Matrix::Identity());
        EXPECT_TRUE(placement.useLayoutBounds);
    }
}

TEST(UpdateDeviceContext, AlignedContextAndRightAngleKeepsLayoutBounds)
{
    CDeviceContext context(kPageTransform, true);
    const Matrix transform{0, 1, -1, 0, 30, 40};
    const Placement placement = UpdateDeviceContext(context, Layout(transform, 50, 20));
    ExpectMatrix(context.matrix, transform * kPageTransform);
    EXPECT_TRUE(context.axisAligned);
    EXPECT_EQ(placement.rect, Rect{});
    ExpectMatrix(placement.matrix, transform * kPageTransform);
    EXPECT_TRUE(placement.useLayoutBounds);

    // No transform counts as the identity: the context stays as it was.
    CDeviceContext untouched(kPageTransform, true);
    EXPECT_TRUE(UpdateDeviceContext(untouched, LayoutGeometry{}).useLayoutBounds);
    EXPECT_EQ(untouched.matrix, kPageTransform);
}

TEST(UpdateDeviceContext, AlignedContextAndSkewStartsALocalFrame)
{
    CDeviceContext context(kPageTransform, true);
    const Matrix transform = Rotation(45.0, 100, 200);
    const Placement placement = UpdateDeviceContext(context, Layout(transform, 50, 20));
    EXPECT_EQ(context.matrix, Matrix::Identity());
    EXPECT_FALSE(context.axisAligned);
    EXPECT_EQ(placement.rect, (Rect{0, 0, 50, 20}));
    ExpectMatrix(placement.matrix, transform * kPageTransform);
    EXPECT_FALSE(placement.useLayoutBounds);
}

TEST(UpdateDeviceContext, LocalFrameAndRightAngleGivesTransformedBounds)
{
    const Matrix frame{1, 0, 0, 1, 3, 4};
    CDeviceContext context(frame, false);
    const Matrix transform{0, 1, -1, 0, 20, 0};
    const Placement placement = UpdateDeviceContext(context, Layout(transform, 10, 4));
    // (0, 0)-(10, 4) turned by 90 degrees, moved by (20, 0) and then by the frame's (3, 4).
    ExpectRect(placement.rect, Rect{19, 4, 4, 10});
    ExpectMatrix(context.matrix, transform * frame);
    EXPECT_FALSE(context.axisAligned);
    EXPECT_EQ(placement.matrix, transform);
    EXPECT_FALSE(placement.useLayoutBounds);
}

TEST(UpdateDeviceContext, LocalFrameAndSkewStartsAnotherLocalFrame)
{
    CDeviceContext context(Matrix{1, 0, 0, 1, 3, 4}, false);
    const Matrix transform = Rotation(30.0, 5, 6);
    const Placement placement = UpdateDeviceContext(context, Layout(transform, 8, 9));
    EXPECT_EQ(context.matrix, Matrix::Identity());
    EXPECT_FALSE(context.axisAligned);
    EXPECT_EQ(placement.rect, (Rect{0, 0, 8, 9}));
    EXPECT_EQ(placement.matrix, transform);
    EXPECT_FALSE(placement.useLayoutBounds);
}

TEST(UpdateDeviceContext, ChildOfARotatedGroupIsPlacedRelativeToTheGroup)
{
    CDeviceContext page(kPageTransform, true);
    CDeviceContext group = page;
    const Placement groupPlacement = UpdateDeviceContext(group, Layout(Rotation(45.0, 300, 400), 120, 80));
    EXPECT_FALSE(groupPlacement.useLayoutBounds);
    EXPECT_EQ(groupPlacement.rect, (Rect{0, 0, 120, 80}));

    CDeviceContext child = group;
    const Placement childPlacement = UpdateDeviceContext(child, Layout(Matrix{1, 0, 0, 1, 15, 25}, 30, 10));
    EXPECT_FALSE(childPlacement.useLayoutBounds);
    ExpectRect(childPlacement.rect, Rect{15, 25, 30, 10});
    EXPECT_EQ(childPlacement.matrix, (Matrix{1, 0, 0, 1, 15, 25}));
    // Siblings start from the group's context, not from this child's.
    EXPECT_EQ(group.matrix, Matrix::Identity());
}

} // namespace
