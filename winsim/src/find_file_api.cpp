// Directory listing: FindFirstFileW, FindFirstFileExW, FindNextFileW and FindClose.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_api.h>
#include <winsim/text.h>

using winsim::ApiCall;
using winsim::FsNode;

namespace {

// A search in progress: the entries matched when it started, handed out in order, as
// Windows hands out what the directory held when the search was opened.
class FindObject : public winsim::KernelObject {
 public:
  const char* type_name() const override { return "Find"; }

  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t fold(wchar_t c, bool case_sensitive) { return case_sensitive ? c : winsim::upcase(c); }

// `*` any run of characters, `?` any one character; "*.*" is every name, as in Windows.
bool matches(std::wstring_view pattern, std::wstring_view name, bool case_sensitive) {
  if (pattern == L"*.*") pattern = L"*";
  size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || fold(pattern[p], case_sensitive) == fold(name[n], case_sensitive))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

WIN32_FIND_DATAW entry_for(winsim::FileSystem& fs, FsNode& node, std::wstring_view name) {
  WIN32_FIND_DATAW data;
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = winsim::fs::reported_attributes(node);
  data.ftCreationTime = winsim::fs::to_filetime(node.creation_time);
  data.ftLastAccessTime = winsim::fs::to_filetime(node.last_access_time);
  data.ftLastWriteTime = winsim::fs::to_filetime(node.last_write_time);
  if (!node.directory) {
    const uint64_t size = fs.content(node).size();
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
  }
  if (node.attributes & FILE_ATTRIBUTE_REPARSE_POINT) data.dwReserved0 = node.reparse_tag;
  const size_t length = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::memcpy(data.cFileName, name.data(), length * sizeof(wchar_t));
  return data;
}

void copy_out(const WIN32_FIND_DATAW& entry, void* out) { std::memcpy(out, &entry, sizeof entry); }

}  // namespace

namespace {

HANDLE find_first(ApiCall& call, LPCWSTR file_name, FINDEX_INFO_LEVELS info_level, LPVOID find_data,
                  FINDEX_SEARCH_OPS search_op, LPVOID search_filter, DWORD additional_flags) {
  if (call.blocked()) return call.fail(INVALID_HANDLE_VALUE);
  constexpr DWORD kKnownFlags =
      FIND_FIRST_EX_CASE_SENSITIVE | FIND_FIRST_EX_LARGE_FETCH | FIND_FIRST_EX_ON_DISK_ENTRIES_ONLY;
  if (find_data == nullptr || search_filter != nullptr || (additional_flags & ~kKnownFlags) != 0 ||
      (info_level != FindExInfoStandard && info_level != FindExInfoBasic) ||
      (search_op != FindExSearchNameMatch && search_op != FindExSearchLimitToDirectories))
    return call.fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
  if (file_name == nullptr || file_name[0] == L'\0') return call.fail(INVALID_HANDLE_VALUE, ERROR_PATH_NOT_FOUND);

  // The last component is the pattern; what comes before it names the directory.
  std::wstring_view whole(file_name);
  size_t cut = whole.size();
  while (cut > 0 && !is_separator(whole[cut - 1])) --cut;
  std::wstring_view pattern = whole.substr(cut);
  if (pattern.empty()) return call.fail(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
  std::wstring directory(whole.substr(0, cut));
  if (directory.empty()) directory = L".";

  auto& fs = winsim::file_system(call.machine());
  winsim::FsLookup dir = fs.lookup_for(call.process(), directory, true);
  if (dir.error != 0) return call.fail(INVALID_HANDLE_VALUE, dir.error);
  if (!dir.node) return call.fail(INVALID_HANDLE_VALUE, ERROR_PATH_NOT_FOUND);
  // A file named as the directory: the name as a whole is not valid (Wine answers the same).
  if (!dir.node->directory) return call.fail(INVALID_HANDLE_VALUE, ERROR_INVALID_NAME);

  const bool case_sensitive = (additional_flags & FIND_FIRST_EX_CASE_SENSITIVE) != 0;
  auto object = std::make_shared<FindObject>();
  // No short names exist here, so both levels leave cAlternateFileName empty.
  // A drive's root has no "." and ".." entries.
  if (dir.parent) {
    if (matches(pattern, L".", case_sensitive)) object->entries.push_back(entry_for(fs, *dir.node, L"."));
    if (matches(pattern, L"..", case_sensitive)) object->entries.push_back(entry_for(fs, *dir.parent, L".."));
  }
  for (const auto& [name, child] : dir.node->children)
    if (matches(pattern, name, case_sensitive)) object->entries.push_back(entry_for(fs, *child, name));
  if (object->entries.empty()) return call.fail(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);

  copy_out(object->entries[object->next++], find_data);
  return call.process().handles.insert(std::move(object), 0);
}

}  // namespace

HANDLE WINAPI FindFirstFileExW(LPCWSTR file_name, FINDEX_INFO_LEVELS info_level, LPVOID find_data,
                               FINDEX_SEARCH_OPS search_op, LPVOID search_filter, DWORD additional_flags) {
  ApiCall call("FindFirstFileExW", file_name);
  return find_first(call, file_name, info_level, find_data, search_op, search_filter, additional_flags);
}

HANDLE WINAPI FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data) {
  ApiCall call("FindFirstFileW", file_name);
  return find_first(call, file_name, FindExInfoStandard, find_data, FindExSearchNameMatch, nullptr, 0);
}

BOOL WINAPI FindNextFileW(HANDLE find_file, LPWIN32_FIND_DATAW find_data) {
  ApiCall call("FindNextFileW");
  if (call.blocked()) return call.fail(FALSE);
  auto object = call.process().handles.get<FindObject>(find_file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (find_data == nullptr) return call.fail(FALSE, ERROR_NOACCESS);
  if (object->next >= object->entries.size()) return call.fail(FALSE, ERROR_NO_MORE_FILES);
  copy_out(object->entries[object->next++], find_data);
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE find_file) {
  winsim::Machine& machine = winsim::Machine::current();
  auto& handles = machine.current_process().handles;
  if (!handles.get<FindObject>(find_file) || !handles.close(find_file)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
