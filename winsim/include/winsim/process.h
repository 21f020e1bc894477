// Simulated processes: the one whose code runs now, and others that tests create as records.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <winsim/handles.h>
#include <winsim/text.h>

namespace winsim {

struct ProcessSpec {
  std::wstring image_path = L"C:\\Program Files\\ZELT\\zeltvpcleanup.exe";
  // Empty: the quoted image path.
  std::wstring command_line;
  DWORD session_id = 1;
  std::wstring current_directory = L"C:\\Windows\\System32";
  // Added to (and overriding) the machine's default environment.
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> environment;
  DWORD parent_id = 0;
  // The account the process runs as; HKEY_CURRENT_USER is this user's hive.
  std::wstring user_sid = L"S-1-5-18";
};

class Process {
 public:
  DWORD id = 0;
  DWORD parent_id = 0;
  std::wstring image_path;
  std::wstring command_line;
  DWORD session_id = 1;
  std::wstring current_directory;
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> environment;
  std::wstring user_sid;

  bool alive = true;
  bool crashed = false;
  DWORD exit_code = 259;  // STILL_ACTIVE

  HandleTable handles;

  // Per-process state that a subsystem of the simulation keeps (loaded modules, ...),
  // created on first use.
  template <class T>
  T& state() {
    auto& slot = state_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }

  // What GetCommandLineW returns; stable for the life of the process.
  std::wstring command_line_buffer;

  // Ends the process: closes its handles, as Windows does at exit or on a crash.
  void terminate(DWORD code, bool crash);

 private:
  std::map<std::type_index, std::shared_ptr<void>> state_;
};

}  // namespace winsim
