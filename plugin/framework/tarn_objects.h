// Model objects and the containers of the document's flow, and the factory that wraps them by type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework::Model::Plumbing {

// An object of the document model.
class TarnObject : public FrameworkObject {
 public:
  void Dispose() override;
  ~TarnObject() override;
  virtual std::wstring ToString();
  int GetID();
  int GetObjectType();
};

// A model object that contains other model objects.
class TarnCollection : public TarnObject, public ITarnObjectContainer {
 public:
  void Dispose() override;
  ~TarnCollection() override;
  std::vector<std::shared_ptr<TarnObject>> GetTarnObjects() override;
};

}  // namespace TarnFramework::Model::Plumbing

namespace TarnFramework::Model {

class Topic : public Plumbing::TarnCollection {
 public:
  void Dispose() override;
  ~Topic() override;
};

class BookmarksCollection : public Plumbing::TarnCollection {
 public:
  void Dispose() override;
  ~BookmarksCollection() override;
};

class FontsCollection : public Plumbing::TarnCollection {
 public:
  void Dispose() override;
  ~FontsCollection() override;
};

class HyperlinksCollection : public Plumbing::TarnCollection {
 public:
  void Dispose() override;
  ~HyperlinksCollection() override;
};

class ListsCollection : public Plumbing::TarnCollection {
 public:
  void Dispose() override;
  ~ListsCollection() override;
};

class StyleTemplatesCollection : public Plumbing::TarnCollection {
 public:
  void Dispose() override;
  ~StyleTemplatesCollection() override;
};

}  // namespace TarnFramework::Model

namespace TarnFramework::Model::Plumbing {

class Section : public TarnCollection {
 public:
  void Dispose() override;
  ~Section() override;
  bool HasDifferentHeaderFooterForEvenPages_get();
};

class HeaderFooter : public TarnCollection {
 public:
  void Dispose() override;
  ~HeaderFooter() override;
  bool IsHeader_get();
};

class HeaderFooterBlockCollection : public TarnCollection {
 public:
  void Dispose() override;
  ~HeaderFooterBlockCollection() override;
  int PageNumberFormat_get();
  int PageNumberStartValue_get();
};

class Cell : public TarnCollection {
 public:
  void Dispose() override;
  ~Cell() override;
  double Width_get();
};

class TOC : public TarnCollection {
 public:
  void Dispose() override;
  ~TOC() override;
};


// Wraps a model object as the class its type code names; empty for 0.
std::shared_ptr<TarnObject> MakeTarnObject(Handle handle);

}  // namespace TarnFramework::Model::Plumbing
