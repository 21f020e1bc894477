// Value objects the engine hands out: matrices, rectangles, sizes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework::Interop {

// A 2-D affine transform in row-vector form.
class Matrix : public FrameworkObject {
 public:
  void Dispose() override;
  ~Matrix() override;
  float A();
  float B();
  float C();
  float D();
  float Tx();
  float Ty();
};

// A rectangle: left, top, width, height.
class RectangleF : public FrameworkObject {
 public:
  RectangleF() = default;
  // A new engine rectangle.
  RectangleF(double left, double top, double width, double height);
  void Dispose() override;
  ~RectangleF() override;
  double getLeft();
  double getTop();
  double getWidth();
  double getHeight();
};

// A width (x) and height (y).
class SizeF : public FrameworkObject {
 public:
  void Dispose() override;
  ~SizeF() override;
  float getX();
  float getY();
};

}  // namespace TarnFramework::Interop
