#include "framework/layout_chunks.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Layout {

TARN_WRAPPER_LIFETIME(LayoutChunk, "delete_TarnFramework_Model_Layout_LayoutChunk")

std::shared_ptr<Interop::RectangleF> LayoutChunk::GetBounds() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutChunk_GetBounds");
  return Wrap<Interop::RectangleF>(native(handle_));
}

std::wstring LayoutChunk::GetText() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Layout_LayoutChunk_GetText");
  return FromNativeWideString(native(handle_));
}

TARN_WRAPPER_LIFETIME(LayoutChunkLine, "delete_TarnFramework_Model_Layout_LayoutChunkLine")

std::shared_ptr<Interop::RectangleF> LayoutChunkLine::GetBounds() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutChunkLine_GetBounds");
  return Wrap<Interop::RectangleF>(native(handle_));
}

std::vector<std::shared_ptr<LayoutChunk>> LayoutChunkLine::GetChunks() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutChunkLine_GetChunks");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutChunksCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutChunksCollection_getitem");
  return ReadCollection<LayoutChunk>(native(handle_), size, getitem, Wrap<LayoutChunk>);
}

TARN_WRAPPER_LIFETIME(LayoutChunkParagraph, "delete_TarnFramework_Model_Layout_LayoutChunkParagraph")

std::shared_ptr<Interop::RectangleF> LayoutChunkParagraph::GetBounds() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutChunkParagraph_GetBounds");
  return Wrap<Interop::RectangleF>(native(handle_));
}

std::vector<std::shared_ptr<LayoutChunkLine>> LayoutChunkParagraph::GetLines() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutChunkParagraph_GetLines");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutChunkLinesCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutChunkLinesCollection_getitem");
  return ReadCollection<LayoutChunkLine>(native(handle_), size, getitem, Wrap<LayoutChunkLine>);
}

int LayoutChunkParagraph::PageNumber_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutChunkParagraph_PageNumber_get");
  return native(handle_);
}

std::shared_ptr<LayoutChunkParagraph> LayoutChunkParagraph::GetChunkParagraph(const FrameworkObject& paragraph) {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutChunkParagraph_GetChunkParagraph");
  return Wrap<LayoutChunkParagraph>(native(paragraph.GetHandle()));
}

}  // namespace TarnFramework::Model::Layout
