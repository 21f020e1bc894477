#include <winsim/mappings.h>

#include <sys/mman.h>
#include <unistd.h>

namespace winsim {

namespace {
constexpr DWORD kWritableProtections = 0x04 | 0x40;  // PAGE_READWRITE, PAGE_EXECUTE_READWRITE
constexpr DWORD kProtectionMask = 0xFF;

uint64_t round_to_pages(uint64_t size) {
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}
}  // namespace

Section::Section(uint64_t size, DWORD protect) : size_(size), protect_(protect) {
  fd_ = memfd_create("winsim-section", MFD_CLOEXEC);
  // The memory is sparse: a large section costs nothing until it is written.
  if (fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(round_to_pages(size))) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

Section::~Section() {
  if (fd_ >= 0) close(fd_);
}

bool Section::writable() const { return (protect_ & kProtectionMask & kWritableProtections) != 0; }

std::vector<uint8_t> Section::read(uint64_t offset, size_t count) const {
  std::vector<uint8_t> out;
  if (fd_ < 0 || offset >= size_) return out;
  if (count > size_ - offset) count = static_cast<size_t>(size_ - offset);
  out.resize(count);
  ssize_t got = pread(fd_, out.data(), count, static_cast<off_t>(offset));
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

void* Section::map(uint64_t offset, size_t length, bool write, bool copy_on_write) const {
  int prot = PROT_READ | (write ? PROT_WRITE : 0);
  void* address = mmap(nullptr, length, prot, copy_on_write ? MAP_PRIVATE : MAP_SHARED, fd_, static_cast<off_t>(offset));
  return address == MAP_FAILED ? nullptr : address;
}

std::shared_ptr<SectionObject> SectionNames::find(const std::wstring& key) {
  auto it = objects_.find(key);
  if (it == objects_.end()) return nullptr;
  auto object = it->second.lock();
  if (!object) objects_.erase(it);
  return object;
}

MappedViews::~MappedViews() {
  for (auto& [base, view] : views_) munmap(view.address, view.length);
}

void MappedViews::add(View view) { views_[reinterpret_cast<uintptr_t>(view.address)] = std::move(view); }

bool MappedViews::remove_containing(const void* address) {
  const auto a = reinterpret_cast<uintptr_t>(address);
  auto it = views_.upper_bound(a);
  if (it == views_.begin()) return false;
  --it;
  if (a >= it->first + it->second.length) return false;
  munmap(it->second.address, it->second.length);
  views_.erase(it);
  return true;
}

}  // namespace winsim
