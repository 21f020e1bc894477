#include "framework/interop.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Interop {

TARN_WRAPPER_LIFETIME(Matrix, "delete_TarnFramework_Interop_Matrix")

float Matrix::A() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_Matrix_A");
  return native(handle_);
}

float Matrix::B() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_Matrix_B");
  return native(handle_);
}

float Matrix::C() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_Matrix_C");
  return native(handle_);
}

float Matrix::D() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_Matrix_D");
  return native(handle_);
}

float Matrix::Tx() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_Matrix_Tx");
  return native(handle_);
}

float Matrix::Ty() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_Matrix_Ty");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(RectangleF, "delete_TarnFramework_Interop_RectangleF")

double RectangleF::getLeft() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Interop_RectangleF_getLeft");
  return native(handle_);
}

double RectangleF::getTop() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Interop_RectangleF_getTop");
  return native(handle_);
}

double RectangleF::getWidth() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Interop_RectangleF_getWidth");
  return native(handle_);
}

double RectangleF::getHeight() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Interop_RectangleF_getHeight");
  return native(handle_);
}

RectangleF::RectangleF(double left, double top, double width, double height) {
  static const auto native =
      NativeFunction<Handle(double, double, double, double)>("new_TarnFramework_Interop_RectangleF__SWIG_1");
  SetHandle(native(left, top, width, height), 1);
}

TARN_WRAPPER_LIFETIME(SizeF, "delete_TarnFramework_Interop_SizeF")

float SizeF::getX() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_SizeF_getX");
  return native(handle_);
}

float SizeF::getY() {
  static const auto native = NativeFunction<float(Handle)>("TarnFramework_Interop_SizeF_getY");
  return native(handle_);
}

}  // namespace TarnFramework::Interop
