// Paragraphs and their runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"
#include "framework/tarn_objects.h"

namespace TarnFramework::Model::Plumbing {

class Paragraph : public TarnObject {
 public:
  void Dispose() override;
  ~Paragraph() override;
  std::vector<std::shared_ptr<Run>> GetRuns();
  std::shared_ptr<ParagraphStyle> GetParagraphStyle();
  std::shared_ptr<List> GetAttachedList();
  int AttachedListLevel_get();
};

// A stretch of text with one text style.
class Run : public FrameworkObject {
 public:
  void Dispose() override;
  ~Run() override;
  std::wstring GetText();
  std::shared_ptr<TextStyle> GetTextStyle();
  std::shared_ptr<Hyperlink> GetHyperlink();
  std::shared_ptr<Bookmark> GetBookmarkStart();
  std::shared_ptr<Bookmark> GetBookmarkEnd();
  bool IsPageNumberField_get();
};

}  // namespace TarnFramework::Model::Plumbing
