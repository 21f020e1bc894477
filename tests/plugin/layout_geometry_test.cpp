// Geometry read through the engine: bounds of model objects, shape rectangles and the device
// context of a layout object.
#include <gtest/gtest.h>

#include "export/layout_geometry.h"
#include "plugin_machine.h"

namespace plugin_test {
namespace {

using namespace TarnFramework::Model;

const std::string kShapes = R"({"pages": [{}], "topic": [{"type": "section", "objects": [
    {"type": "paragraph", "id": 2, "runs": [{"text": "chunked"}],
     "layout": {"bounds": [72, 72, 140, 14], "chunkBounds": [70, 71, 150, 16]}},
    {"type": "paragraph", "id": 3, "runs": [{"text": "no chunks"}],
     "layout": {"bounds": [72, 100, 140, 14], "chunks": false}},
    {"type": "paragraph", "id": 4, "runs": [{"text": "nowhere"}]},
    {"type": "graphic", "id": 5, "offset": [10, 20], "width": 30, "height": 40},
    {"type": "graphic", "id": 6, "offset": [10, 20], "width": 30, "height": 40,
     "layout": {"bounds": [300, 310, 32, 42]}},
    {"type": "group", "id": 7, "width": 100, "height": 50,
     "layout": {"bounds": [0, 0, 100, 50], "size": [100, 50],
                "transform": [0.70710678, 0.70710678, -0.70710678, 0.70710678, 250, 229.29]}},
    {"type": "group", "id": 8, "width": 100, "height": 50,
     "layout": {"bounds": [0, 0, 50, 100], "size": [100, 50], "transform": [0, 1, -1, 0, 50, 0]}}]}]})";

class LayoutGeometryTest : public PluginMachine {
 protected:
  LayoutGeometryTest() { InstallEngine(); }

  // Runs `body` with the section's objects by identifier.
  void RunWithObjects(const std::function<void(Layout::LayoutDocument&,
                                               std::map<int, std::shared_ptr<Plumbing::TarnObject>>&)>& body) {
    Document document(kShapes);
    RunHost([&] {
      TarnFramework::LoadNativeLibraryFromSupportDirectory();
      auto model = CoreModel::WrapNativeModel(&document.host());
      auto layout = model->GetLayout();
      auto section = model->GetTopic()->GetTarnObjects().at(0);
      std::map<int, std::shared_ptr<Plumbing::TarnObject>> objects;
      for (auto& object : static_cast<Plumbing::Section&>(*section).GetTarnObjects()) objects[object->GetID()] = object;
      body(*layout, objects);
    });
  }
};

void ExpectRect(const std::optional<Rect>& actual, Rect expected) {
  ASSERT_TRUE(actual.has_value());
  EXPECT_DOUBLE_EQ(actual->x, expected.x);
  EXPECT_DOUBLE_EQ(actual->y, expected.y);
  EXPECT_DOUBLE_EQ(actual->width, expected.width);
  EXPECT_DOUBLE_EQ(actual->height, expected.height);
}

TEST_F(LayoutGeometryTest, BoundsComeFromTheChunkLayoutElseTheLayoutObject) {
  RunWithObjects([](Layout::LayoutDocument& layout, auto& objects) {
    ExpectRect(GetBoundsFor(&layout, *objects[2]), Rect{70, 71, 150, 16});
    ExpectRect(GetBoundsFor(&layout, *objects[3]), Rect{72, 100, 140, 14});
    EXPECT_FALSE(GetBoundsFor(&layout, *objects[4]).has_value());
    EXPECT_FALSE(GetBoundsFor(nullptr, *objects[3]).has_value());
    EXPECT_EQ(FindLayoutObjectFor(&layout, *objects[4]), nullptr);
    auto found = FindLayoutObjectFor(&layout, *objects[6]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetRef(), 6);
  });
}

TEST_F(LayoutGeometryTest, AShapeWithoutLayoutIsPlacedByItsOffsetInTheGroup) {
  RunWithObjects([](Layout::LayoutDocument& layout, auto& objects) {
    auto& unplaced = static_cast<Plumbing::Shape&>(*objects[5]);
    ExpectRect(GetShapeRect(&layout, unplaced, 100, 200), Rect{110, 220, 30, 40});
    auto& placed = static_cast<Plumbing::Shape&>(*objects[6]);
    ExpectRect(GetShapeRect(&layout, placed, 100, 200), Rect{300, 310, 32, 42});
  });
}

TEST_F(LayoutGeometryTest, TheDeviceContextFollowsTheLayoutTransform) {
  RunWithObjects([](Layout::LayoutDocument& layout, auto& objects) {
    const Matrix page{1, 0, 0, 1, 0, 10};

    CDeviceContext unchanged(page, true);
    Placement none = UpdateDeviceContext(unchanged, std::shared_ptr<Layout::LayoutObject>());
    EXPECT_TRUE(none.useLayoutBounds);
    EXPECT_EQ(unchanged.matrix, page);

    // Rotated by 90 degrees: still axis-aligned, written at its layout bounds.
    CDeviceContext right(page, true);
    Placement turned = UpdateDeviceContext(right, FindLayoutObjectFor(&layout, *objects[8]));
    EXPECT_TRUE(turned.useLayoutBounds);
    EXPECT_TRUE(right.axisAligned);
    EXPECT_EQ(right.matrix, (Matrix{0, 1, -1, 0, 50, 10}));

    // Rotated by 45 degrees: a local rect and a matrix; children work relative to it.
    CDeviceContext skewed(page, true);
    Placement rotated = UpdateDeviceContext(skewed, FindLayoutObjectFor(&layout, *objects[7]));
    EXPECT_FALSE(rotated.useLayoutBounds);
    EXPECT_EQ(rotated.rect, (Rect{0, 0, 100, 50}));
    EXPECT_NEAR(rotated.matrix.A, 0.70710678, 1e-6);
    EXPECT_NEAR(rotated.matrix.Ty, 239.29, 1e-4);
    EXPECT_FALSE(skewed.axisAligned);
    EXPECT_EQ(skewed.matrix, Matrix::Identity());
  });
}

}  // namespace
}  // namespace plugin_test
