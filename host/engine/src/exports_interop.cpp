// Matrix, RectangleF, SizeF, PageRange, wide-string buffers and the handler stacks.
#include "export.h"
#include "page_range.h"
#include "text.h"

using namespace tarn_engine;

namespace {

float MatrixField(const char* function, uint64_t self, float Matrix::*field) {
  return Call<float>(function,
                     [&](Engine& e, const char* fn) { return e.node<MatrixValue>(fn, self, Cls::Matrix).matrix.*field; });
}

double RectField(const char* function, uint64_t self, double Rect::*field) {
  return Call<double>(function,
                      [&](Engine& e, const char* fn) { return e.node<RectValue>(fn, self, Cls::RectangleF).rect.*field; });
}

float SizeField(const char* function, uint64_t self, float Size::*field) {
  return Call<float>(function,
                     [&](Engine& e, const char* fn) { return e.node<SizeValue>(fn, self, Cls::SizeF).size.*field; });
}

}  // namespace

TARN_EXPORT float TarnFramework_Interop_Matrix_A(uint64_t self) { return MatrixField(__func__, self, &Matrix::a); }
TARN_EXPORT float TarnFramework_Interop_Matrix_B(uint64_t self) { return MatrixField(__func__, self, &Matrix::b); }
TARN_EXPORT float TarnFramework_Interop_Matrix_C(uint64_t self) { return MatrixField(__func__, self, &Matrix::c); }
TARN_EXPORT float TarnFramework_Interop_Matrix_D(uint64_t self) { return MatrixField(__func__, self, &Matrix::d); }
TARN_EXPORT float TarnFramework_Interop_Matrix_Tx(uint64_t self) { return MatrixField(__func__, self, &Matrix::tx); }
TARN_EXPORT float TarnFramework_Interop_Matrix_Ty(uint64_t self) { return MatrixField(__func__, self, &Matrix::ty); }

TARN_EXPORT double TarnFramework_Interop_RectangleF_getLeft(uint64_t self) {
  return RectField(__func__, self, &Rect::left);
}
TARN_EXPORT double TarnFramework_Interop_RectangleF_getTop(uint64_t self) {
  return RectField(__func__, self, &Rect::top);
}
TARN_EXPORT double TarnFramework_Interop_RectangleF_getWidth(uint64_t self) {
  return RectField(__func__, self, &Rect::width);
}
TARN_EXPORT double TarnFramework_Interop_RectangleF_getHeight(uint64_t self) {
  return RectField(__func__, self, &Rect::height);
}

TARN_EXPORT uint64_t new_TarnFramework_Interop_RectangleF__SWIG_1(double left, double top, double width,
                                                                   double height) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char*) {
    return GiveRect(e, nullptr, Rect{left, top, width, height});
  });
}

TARN_EXPORT float TarnFramework_Interop_SizeF_getX(uint64_t self) { return SizeField(__func__, self, &Size::x); }
TARN_EXPORT float TarnFramework_Interop_SizeF_getY(uint64_t self) { return SizeField(__func__, self, &Size::y); }

TARN_EXPORT void SWIG_DeleteWBuffer(wchar_t* buffer) {
  Engine& engine = Engine::instance();
  engine.count_call(__func__);
  engine.release_string(buffer);
}

TARN_EXPORT uint64_t TarnFramework_PageRange_SafeParse(const wchar_t* text) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char*) -> uint64_t {
    if (text == nullptr) return 0;
    std::optional<std::vector<PageRangeItem>> items = ParsePageRange(Utf16FromWide(text));
    if (!items) return 0;
    auto value = std::make_unique<PageRangeValue>();
    value->items = std::move(*items);
    return e.give_value(nullptr, std::move(value));
  });
}

TARN_EXPORT int32_t TarnFramework_PageRange_ContainsPage__SWIG_1(uint64_t self, int32_t page) {
  return Call<int32_t>(__func__, [&](Engine& e, const char* fn) {
    return PageRangeContains(e.node<PageRangeValue>(fn, self, Cls::PageRange).items, page) ? 1 : 0;
  });
}

TARN_EXPORT int32_t TarnFramework_PageRange_First_get(uint64_t self) {
  return Call<int32_t>(__func__, [&](Engine& e, const char* fn) {
    return PageRangeFirst(e.node<PageRangeValue>(fn, self, Cls::PageRange).items);
  });
}

TARN_EXPORT wchar_t* TarnFramework_PageRange_ToString(uint64_t self) {
  return Call<wchar_t*>(__func__, [&](Engine& e, const char* fn) {
    return e.give_string(PageRangeText(e.node<PageRangeValue>(fn, self, Cls::PageRange).items));
  });
}

TARN_EXPORT void PushStringHandler(StringHandler handler) {
  Engine::instance().count_call(__func__);
  Engine::instance().push_string_handler(handler);
}

TARN_EXPORT void PushExceptionHandlers(ErrorCodeHandler h0, ErrorCodeHandler h1, ErrorCodeHandler h2,
                                       ErrorCodeHandler h3, ErrorCodeHandler h4, ErrorCodeHandler h5,
                                       ErrorCodeHandler h6, ErrorCodeHandler h7, ErrorCodeHandler h8,
                                       ErrorCodeHandler h9, ErrorCodeHandler h10) {
  Engine::instance().count_call(__func__);
  Engine::instance().push_exception_handlers({h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10});
}

TARN_EXPORT void PushTarnExceptionHandlers(ErrorCodeHandler unknown, ErrorCodeHandler h1, ErrorCodeHandler h2,
                                           FileNotFoundHandler file_not_found, ErrorCodeHandler h4) {
  Engine::instance().count_call(__func__);
  Engine::instance().push_tarn_handlers(TarnHandlerSet{unknown, h1, h2, file_not_found, h4});
}

TARN_EXPORT void PushArgumentExceptionHandlers(ArgumentErrorHandler h0, ArgumentErrorHandler h1,
                                               ArgumentErrorHandler h2) {
  Engine::instance().count_call(__func__);
  Engine::instance().push_argument_handlers({h0, h1, h2});
}

TARN_EXPORT void PopStringHandler() {
  Engine::instance().count_call(__func__);
  Engine::instance().pop_handlers(HandlerStack::String);
}

TARN_EXPORT void PopExceptionHandlers() {
  Engine::instance().count_call(__func__);
  Engine::instance().pop_handlers(HandlerStack::Exception);
}

TARN_EXPORT void PopTarnExceptionHandlers() {
  Engine::instance().count_call(__func__);
  Engine::instance().pop_handlers(HandlerStack::Tarn);
}

TARN_EXPORT void PopArgumentExceptionHandlers() {
  Engine::instance().count_call(__func__);
  Engine::instance().pop_handlers(HandlerStack::Argument);
}
