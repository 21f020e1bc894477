// The layout objects: what the engine placed on the pages, and the factory that wraps them by type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework::Model::Layout {

// A placed object of the page layout.
class LayoutObject : public FrameworkObject {
 public:
  void Dispose() override;
  ~LayoutObject() override;
  virtual std::shared_ptr<Interop::RectangleF> GetBounds();
  virtual int GetID();
  virtual int GetPageNumber();
  virtual int GetRef();
  virtual std::shared_ptr<Interop::SizeF> GetSize();
  virtual std::shared_ptr<Interop::Matrix> GetTransform();
  int GetObjectType();
};

class LayoutPage : public LayoutObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutPage() override;
  int GetID() override;
  int GetPageNumber() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

class LayoutImage : public LayoutObject {
 public:
  void Dispose() override;
  ~LayoutImage() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
};

class LayoutGraphic : public LayoutObject {
 public:
  void Dispose() override;
  ~LayoutGraphic() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
};

class LayoutGroup : public LayoutObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutGroup() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

class LayoutTable : public LayoutObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutTable() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

class LayoutTextBox : public LayoutObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutTextBox() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

class LayoutParagraph : public LayoutObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutParagraph() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

class LayoutParagraphLine : public LayoutObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutParagraphLine() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

class LayoutParagraphWord : public LayoutObject {
 public:
  void Dispose() override;
  ~LayoutParagraphWord() override;
  std::shared_ptr<Interop::RectangleF> GetBounds() override;
  int GetID() override;
  int GetRef() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  virtual std::wstring GetText();
};

class LayoutParagraphListItem : public LayoutParagraphWord {
 public:
  void Dispose() override;
  ~LayoutParagraphListItem() override;
  std::shared_ptr<Interop::RectangleF> GetBounds() override;
  std::shared_ptr<Interop::SizeF> GetSize() override;
  std::shared_ptr<Interop::Matrix> GetTransform() override;
  std::wstring GetText() override;
};


// Wraps a layout object as the class its type code names; empty for 0.
std::shared_ptr<LayoutObject> MakeLayoutObject(Handle handle);

}  // namespace TarnFramework::Model::Layout
