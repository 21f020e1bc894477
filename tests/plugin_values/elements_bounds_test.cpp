#include "export/geometry.h"

#include "json/json.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

json::Value Numbers(std::initializer_list<double> numbers)
{
    auto array = std::make_shared<json::Array>();
    for (double number : numbers)
        array->Add(number);
    return json::Value(array);
}

std::shared_ptr<json::Dictionary> Leaf(std::initializer_list<double> rect)
{
    auto element = std::make_shared<json::Dictionary>();
    element->Set(kElementTypeKey, L"graphic");
    element->Set(kElementRectKey, Numbers(rect));
    return element;
}

std::shared_ptr<json::Dictionary> Container(std::initializer_list<double> rect,
                                            const std::shared_ptr<json::Array>& contents)
{
    auto element = Leaf(rect);
    element->Set(kElementContentsKey, contents);
    return element;
}

void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(ElementsBounds, LeavesAreBoundedByTheirRects)
{
    json::Array elements;
    EXPECT_EQ(ElementsBounds(elements), Rect{});
    elements.Add(Leaf({10, 10, 20, 30}));
    elements.Add(Leaf({5, 15, 12, 18}));
    ExpectRect(ElementsBounds(elements), Rect{5, 10, 15, 20});
}

TEST(ElementsBounds, SkipsWhatHasNoUsableRect)
{
    json::Array elements;
    elements.Add(Leaf({100, 100, 100, 100}));  // no extent
    elements.Add(Leaf({1, 2, 3}));              // not a rect
    auto untyped = std::make_shared<json::Dictionary>();
    untyped->Set(kElementTypeKey, L"span");
    elements.Add(untyped);
    elements.Add(json::Value(7));
    elements.Add(json::Value(L"text"));
    elements.Add(json::Value());
    elements.Add(Leaf({0, 0, 4, 2}));
    ExpectRect(ElementsBounds(elements), Rect{0, 0, 4, 2});
}

TEST(ElementsBounds, ContainersAreBoundedByTheirContentsThroughTheirMatrix)
{
    // The group's own rect does not count; its children, rotated by 90 degrees and moved
    // 100 to the right, do.
    auto contents = std::make_shared<json::Array>();
    contents->Add(Leaf({0, 0, 20, 10}));
    auto group = Container({0, 0, 1, 1}, contents);
    group->Set(kElementMatrixKey, Numbers({0, 1, -1, 0, 100, 0}));

    json::Array elements;
    elements.Add(group);
    ExpectRect(ElementsBounds(elements), Rect{90, 0, 10, 20});
}

TEST(ElementsBounds, NestedContentsArraysAndLeafMatrices)
{
    auto inner = std::make_shared<json::Array>();
    auto scaled = Leaf({0, 0, 10, 20});
    scaled->Set(kElementMatrixKey, Numbers({2, 0, 0, 2, 5, 5}));
    inner->Add(scaled);  // (5, 5, 20, 40)
    auto innerGroup = Container({0, 0, 1, 1}, inner);

    auto outer = std::make_shared<json::Array>();
    outer->Add(innerGroup);
    outer->Add(Leaf({-10, 0, -5, 1}));
    auto outerGroup = Container({0, 0, 1, 1}, outer);
    // Within the identity tolerance: not applied.
    outerGroup->Set(kElementMatrixKey, Numbers({1, 0, 0, 1, 0.005, 0}));

    auto bare = std::make_shared<json::Array>();
    bare->Add(Leaf({0, 50, 1, 60}));

    json::Array elements;
    elements.Add(outerGroup);
    elements.Add(bare);  // an array among the elements counts by its own elements
    elements.Add(Container({500, 500, 600, 600}, std::make_shared<json::Array>()));  // empty: nothing
    ExpectRect(ElementsBounds(elements), Rect{-10, 0, 35, 60});
}

TEST(ElementsBounds, ContentsThatAreNotAnArrayFallBackToTheRect)
{
    auto element = Leaf({1, 1, 3, 3});
    element->Set(kElementContentsKey, L"not an array");
    json::Array elements;
    elements.Add(element);
    ExpectRect(ElementsBounds(elements), Rect{1, 1, 2, 2});
}

TEST(ApplyMatrixToRect, MapsTheOppositeCorners)
{
    ExpectRect(ApplyMatrixToRect(Matrix{1, 0, 0, 1, 0.01, -0.01}, Rect{1, 2, 3, 4}), Rect{1, 2, 3, 4});
    ExpectRect(ApplyMatrixToRect(Matrix{1, 0, 0, -1, 0, 100}, Rect{1, 2, 3, 4}), Rect{1, 94, 3, 4});
    ExpectRect(ApplyMatrixToRect(Matrix{0, 1, -1, 0, 0, 0}, Rect{1, 2, 3, 4}), Rect{-6, 1, 4, 3});
}

} // namespace
