// File mappings: a section is a block of zero-filled shared memory (the paging file's part
// of it); every view of it, in any simulated process, is a real mapping of the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <winsim/handles.h>

namespace winsim {

class Machine;

// The memory of a section; views keep it alive after its handles are gone.
class Section {
 public:
  // Fails (valid() false) only when the host cannot provide the memory.
  Section(uint64_t size, DWORD protect);
  ~Section();
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  std::vector<uint8_t>& security() { return security_; }

  bool valid() const { return fd_ >= 0; }
  uint64_t size() const { return size_; }
  DWORD protect() const { return protect_; }
  bool writable() const;
  // The bytes of the section, for tests.
  std::vector<uint8_t> read(uint64_t offset, size_t count) const;

  // Maps [offset, offset + length) into this process; `copy_on_write` gives a private copy.
  void* map(uint64_t offset, size_t length, bool write, bool copy_on_write) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  DWORD protect_ = 0;
  std::vector<uint8_t> security_;
};

// What the handles to a section share. As for every kernel object, its name lasts while a
// handle is open; mapped views hold only the memory.
class SectionObject : public KernelObject {
 public:
  explicit SectionObject(std::shared_ptr<Section> section) : section(std::move(section)) {}
  const char* type_name() const override { return "Section"; }
  std::vector<uint8_t>* security_descriptor() override { return &section->security(); }
  std::shared_ptr<Section> section;
};

// The named sections of the machine (a Machine component), by object-manager path (see
// NamedObjects::key_for).
class SectionNames {
 public:
  explicit SectionNames(Machine&) {}
  std::shared_ptr<SectionObject> find(const std::wstring& key);
  void insert(const std::wstring& key, const std::shared_ptr<SectionObject>& object) { objects_[key] = object; }

 private:
  std::map<std::wstring, std::weak_ptr<SectionObject>> objects_;
};

// The views a process has mapped; destroying a view unmaps it and lets go of its section.
class MappedViews {
 public:
  struct View {
    std::shared_ptr<Section> section;
    void* address = nullptr;
    size_t length = 0;
  };

  MappedViews() = default;
  ~MappedViews();
  MappedViews(const MappedViews&) = delete;
  MappedViews& operator=(const MappedViews&) = delete;

  void add(View view);
  // Unmaps the view that contains `address`; false when there is none.
  bool remove_containing(const void* address);
  size_t count() const { return views_.size(); }

 private:
  std::map<uintptr_t, View> views_;  // by base address
};

}  // namespace winsim
