// Hyperlinks and bookmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"
#include "framework/tarn_objects.h"

namespace TarnFramework::Model::Plumbing {

class Hyperlink : public TarnObject {
 public:
  void Dispose() override;
  ~Hyperlink() override;
};

class InternalHyperlink : public Hyperlink {
 public:
  void Dispose() override;
  ~InternalHyperlink() override;
  int GetAnnotID();
  std::shared_ptr<Bookmark> GetBookmark();
};

class ExternalHyperlink : public Hyperlink {
 public:
  void Dispose() override;
  ~ExternalHyperlink() override;
  int GetAnnotID();
  std::wstring GetDestination();
};

class Bookmark : public TarnObject {
 public:
  void Dispose() override;
  ~Bookmark() override;
  std::wstring GetName();
};

}  // namespace TarnFramework::Model::Plumbing
