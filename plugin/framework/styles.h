// Fonts, text and list styles and their templates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"
#include "framework/tarn_objects.h"

namespace TarnFramework::Model::Plumbing {

class Font : public TarnObject {
 public:
  void Dispose() override;
  ~Font() override;
  std::wstring GetName();
};

class StyleTemplate : public TarnObject {
 public:
  void Dispose() override;
  ~StyleTemplate() override;
  std::wstring GetName();
};

class TextStyleTemplate : public StyleTemplate {
 public:
  void Dispose() override;
  ~TextStyleTemplate() override;
};

class ParagraphStyleTemplate : public TextStyleTemplate {
 public:
  void Dispose() override;
  ~ParagraphStyleTemplate() override;
};

class ListLevels : public StyleTemplate {
 public:
  void Dispose() override;
  ~ListLevels() override;
  std::shared_ptr<ListStyle> GetListStyle(int32_t level);
};

class List : public TarnObject {
 public:
  void Dispose() override;
  ~List() override;
  std::shared_ptr<ListLevels> GetListLevels();
  std::wstring GenerateLevelText(const FrameworkObject& paragraph);
};

class Style : public FrameworkObject {
 public:
  void Dispose() override;
  ~Style() override;
};

class TextStyle : public Style {
 public:
  void Dispose() override;
  ~TextStyle() override;
  std::shared_ptr<Font> GetFont();
  double FontSize_get();
  int FontWeight_get();
  bool Italic_get();
  bool SmallCaps_get();
  bool GetStrikeThrough();
  int UnderlineType_get();
  std::shared_ptr<StyleTemplate> GetBasedOn();
};

class ParagraphStyle : public TextStyle {
 public:
  void Dispose() override;
  ~ParagraphStyle() override;
};

class ListStyle : public ParagraphStyle {
 public:
  void Dispose() override;
  ~ListStyle() override;
  int Format_get();
  int StartValue_get();
  std::wstring GetTemplate();
};

}  // namespace TarnFramework::Model::Plumbing
