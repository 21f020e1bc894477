// The laid-out text of a paragraph: lines and chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework::Model::Layout {

// A run of laid-out text.
class LayoutChunk : public FrameworkObject {
 public:
  void Dispose() override;
  ~LayoutChunk() override;
  std::shared_ptr<Interop::RectangleF> GetBounds();
  std::wstring GetText();
};

// A laid-out line of chunks.
class LayoutChunkLine : public FrameworkObject {
 public:
  void Dispose() override;
  ~LayoutChunkLine() override;
  std::shared_ptr<Interop::RectangleF> GetBounds();
  std::vector<std::shared_ptr<LayoutChunk>> GetChunks();
};

// The laid-out lines of one model paragraph.
class LayoutChunkParagraph : public FrameworkObject {
 public:
  void Dispose() override;
  ~LayoutChunkParagraph() override;
  std::shared_ptr<Interop::RectangleF> GetBounds();
  std::vector<std::shared_ptr<LayoutChunkLine>> GetLines();
  int PageNumber_get();
  static std::shared_ptr<LayoutChunkParagraph> GetChunkParagraph(const FrameworkObject& paragraph);
};

}  // namespace TarnFramework::Model::Layout
