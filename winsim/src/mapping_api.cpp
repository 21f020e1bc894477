// CreateFileMappingW, OpenFileMappingW, MapViewOfFile and UnmapViewOfFile over paging-file
// sections.
#include <windows.h>

#include <memory>
#include <string>

#include <winsim/api_call.h>
#include <winsim/mappings.h>
#include <winsim/sync.h>

using winsim::ApiCall;
using winsim::Section;

namespace {
constexpr uint64_t kAllocationGranularity = 64 * 1024;
constexpr DWORD kSectionFlags = SEC_IMAGE | SEC_RESERVE | SEC_COMMIT | SEC_NOCACHE;

bool known_protection(DWORD page) {
  switch (page) {
    case PAGE_READONLY:
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return true;
    default:
      return false;
  }
}

// The access a handle from CreateFileMappingW gets for a section of that protection.
ACCESS_MASK creator_access(DWORD page) {
  ACCESS_MASK access = 0x000F0000 | SECTION_QUERY | SECTION_MAP_READ;
  if (page == PAGE_READWRITE || page == PAGE_WRITECOPY || page == PAGE_EXECUTE_READWRITE ||
      page == PAGE_EXECUTE_WRITECOPY)
    access |= SECTION_MAP_WRITE;
  if (page & (PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) access |= SECTION_MAP_EXECUTE;
  return access;
}

winsim::SectionNames& sections(ApiCall& call) { return call.machine().component<winsim::SectionNames>(); }

// Sections share the kernel namespace with mutexes: a name taken by another kind of object
// cannot be opened as a section.
bool taken_by_other_kind(ApiCall& call, const std::wstring& key) {
  return call.machine().component<winsim::NamedObjects>().find(key) != nullptr;
}
}  // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                 DWORD maximum_size_high, DWORD maximum_size_low, LPCWSTR name) {
  ApiCall call("CreateFileMappingW", name);
  if (call.blocked()) return call.fail(HANDLE{nullptr});
  const DWORD page = protect & ~kSectionFlags;
  if (!known_protection(page)) return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  // Only the paging file backs sections here; mappings of files are not simulated.
  if (file != INVALID_HANDLE_VALUE) return call.fail(HANDLE{nullptr}, ERROR_NOT_SUPPORTED);
  const uint64_t size = (static_cast<uint64_t>(maximum_size_high) << 32) | maximum_size_low;

  std::wstring key;
  if (name != nullptr && *name != 0) {
    key = winsim::NamedObjects::key_for(name, call.process().session_id);
    if (key.empty()) return call.fail(HANDLE{nullptr}, ERROR_PATH_NOT_FOUND);
    if (taken_by_other_kind(call, key)) return call.fail(HANDLE{nullptr}, ERROR_INVALID_HANDLE);
    if (auto existing = sections(call).find(key)) {
      HANDLE handle = call.process().handles.insert(existing, creator_access(existing->section->protect() & 0xFF));
      SetLastError(ERROR_ALREADY_EXISTS);
      return handle;
    }
  }
  if (size == 0) return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  auto section = std::make_shared<Section>(size, protect);
  if (!section->valid()) return call.fail(HANDLE{nullptr}, ERROR_NOT_ENOUGH_MEMORY);
  auto object = std::make_shared<winsim::SectionObject>(std::move(section));
  if (!key.empty()) sections(call).insert(key, object);
  HANDLE handle = call.process().handles.insert(object, creator_access(page));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

HANDLE WINAPI OpenFileMappingW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name) {
  ApiCall call("OpenFileMappingW", name);
  if (call.blocked()) return call.fail(HANDLE{nullptr});
  if (name == nullptr || *name == 0) return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  const std::wstring key = winsim::NamedObjects::key_for(name, call.process().session_id);
  if (key.empty()) return call.fail(HANDLE{nullptr}, ERROR_PATH_NOT_FOUND);
  if (taken_by_other_kind(call, key)) return call.fail(HANDLE{nullptr}, ERROR_INVALID_HANDLE);
  auto object = sections(call).find(key);
  if (!object) return call.fail(HANDLE{nullptr}, ERROR_FILE_NOT_FOUND);
  ACCESS_MASK access = desired_access;
  // FILE_MAP_COPY alone asks for read access to the section.
  if (access == FILE_MAP_COPY) access = SECTION_QUERY | SECTION_MAP_READ;
  return call.process().handles.insert(object, access);
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desired_access, DWORD offset_high, DWORD offset_low,
                            SIZE_T bytes_to_map) {
  ApiCall call("MapViewOfFile");
  if (call.blocked()) return call.fail(LPVOID{nullptr});
  const winsim::HandleTable::Entry* entry = call.process().handles.find(mapping);
  auto object = entry ? std::dynamic_pointer_cast<winsim::SectionObject>(entry->object) : nullptr;
  if (!object) return call.fail(LPVOID{nullptr}, ERROR_INVALID_HANDLE);
  const std::shared_ptr<Section>& section = object->section;

  // FILE_MAP_COPY shares its bit with SECTION_QUERY: it means a private copy only alone.
  const bool copy = (desired_access & ~static_cast<DWORD>(FILE_MAP_EXECUTE)) == FILE_MAP_COPY;
  const bool write = (desired_access & FILE_MAP_WRITE) != 0;
  const bool read = (desired_access & FILE_MAP_READ) != 0;
  if (!copy && !write && !read) return call.fail(LPVOID{nullptr}, ERROR_INVALID_PARAMETER);
  ACCESS_MASK needed = SECTION_MAP_READ | (write && !copy ? SECTION_MAP_WRITE : 0);
  if ((entry->access & needed) != needed) return call.fail(LPVOID{nullptr}, ERROR_ACCESS_DENIED);
  if (write && !copy && !section->writable()) return call.fail(LPVOID{nullptr}, ERROR_ACCESS_DENIED);

  const uint64_t offset = (static_cast<uint64_t>(offset_high) << 32) | offset_low;
  if (offset % kAllocationGranularity != 0) return call.fail(LPVOID{nullptr}, ERROR_MAPPED_ALIGNMENT);
  if (offset >= section->size()) return call.fail(LPVOID{nullptr}, ERROR_ACCESS_DENIED);
  const uint64_t available = section->size() - offset;
  const uint64_t length = bytes_to_map == 0 ? available : bytes_to_map;
  if (length > available) return call.fail(LPVOID{nullptr}, ERROR_ACCESS_DENIED);

  void* address = section->map(offset, static_cast<size_t>(length), write || copy, copy);
  if (address == nullptr) return call.fail(LPVOID{nullptr}, ERROR_NOT_ENOUGH_MEMORY);
  call.process().state<winsim::MappedViews>().add({section, address, static_cast<size_t>(length)});
  return address;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID base_address) {
  ApiCall call("UnmapViewOfFile");
  if (call.blocked()) return call.fail(FALSE);
  if (!call.process().state<winsim::MappedViews>().remove_containing(base_address))
    return call.fail(FALSE, ERROR_INVALID_ADDRESS);
  return TRUE;
}
