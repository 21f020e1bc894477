// Print spooler functions over the machine's Spooler. Results come back in the caller's one
// buffer: the array of structures first, their strings packed from the buffer's end, and
// the two-call size protocol (ERROR_INSUFFICIENT_BUFFER with the size needed and a count of 0).
#include <windows.h>
#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/security.h>
#include <winsim/spooler.h>
#include <winspool.h>

#include <cstring>
#include <vector>

using winsim::ApiCall;
using winsim::Spooler;

namespace {

constexpr DWORD kNullReferencePointer = 1780;  // RPC_X_NULL_REF_POINTER
constexpr std::wstring_view kAllEnvironments = L"all";
constexpr std::wstring_view kKnownEnvironments[] = {L"Windows x64", L"Windows NT x86", L"Windows ARM64",
                                                    L"Windows IA64", L"Windows 4.0"};

class PrinterObject : public winsim::KernelObject {
 public:
  const char* type_name() const override { return "Printer"; }
  bool server = false;
  uint64_t queue = 0;  // the queue's id: a queue of the same name added later is another one
  uint64_t run = 0;
};

Spooler& spooler(ApiCall& call) { return call.machine().component<Spooler>(); }

// Generic rights as the spooler maps them, for servers and for queues.
constexpr ACCESS_MASK kServerRead = READ_CONTROL | SERVER_ACCESS_ENUMERATE;
constexpr ACCESS_MASK kServerWrite = READ_CONTROL | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE;
constexpr ACCESS_MASK kPrinterUse = READ_CONTROL | PRINTER_ACCESS_USE;

ACCESS_MASK map_generic(ACCESS_MASK access, bool server) {
  ACCESS_MASK mapped = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (access & GENERIC_READ) mapped |= server ? kServerRead : kPrinterUse;
  if (access & GENERIC_WRITE) mapped |= server ? kServerWrite : kPrinterUse;
  if (access & GENERIC_EXECUTE) mapped |= server ? kServerRead : kPrinterUse;
  if (access & GENERIC_ALL) mapped |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  return mapped;
}

// The default printer security: everyone may print and enumerate, administrators may do
// everything else.
bool access_allowed(ApiCall& call, ACCESS_MASK access, bool server) {
  if (winsim::security::is_elevated(call.process())) return true;
  const ACCESS_MASK everyone = server ? kServerRead : kPrinterUse;
  return (access & ~everyone) == 0;
}

// The queue a handle names, or the error to fail with.
winsim::PrintQueue* handle_queue(ApiCall& call, const PrinterObject& object, DWORD* error) {
  *error = ERROR_SUCCESS;
  if (!spooler(call).available()) {
    *error = RPC_S_SERVER_UNAVAILABLE;
    return nullptr;
  }
  // A handle from before the spooler's last start names nothing the spooler knows now.
  winsim::PrintQueue* queue =
      object.run == spooler(call).run() && !object.server ? spooler(call).find_queue(object.queue) : nullptr;
  if (queue == nullptr) *error = ERROR_INVALID_HANDLE;
  return queue;
}

bool known_environment(std::wstring_view environment) {
  for (auto env : kKnownEnvironments)
    if (winsim::iequals(env, environment)) return true;
  return false;
}

// Writes strings downwards from the end of the buffer; without a buffer it only counts.
class StringPacker {
 public:
  StringPacker() = default;
  StringPacker(LPBYTE low, LPBYTE high) : low_(low), high_(high) {
    // Keep the strings aligned however the caller sized the buffer.
    auto end = reinterpret_cast<uintptr_t>(high_);
    high_ -= end % alignof(wchar_t);
  }

  size_t bytes() const { return bytes_; }

  LPWSTR text(const std::wstring& s) { return put(s.c_str(), s.size() + 1); }
  LPWSTR optional_text(const std::wstring& s) { return s.empty() ? nullptr : text(s); }
  // A multi-string: each item with its terminator, then one more terminator.
  LPWSTR multi_text(const std::vector<std::wstring>& items) {
    if (items.empty()) return nullptr;
    std::wstring joined;
    for (const auto& item : items) {
      joined += item;
      joined += L'\0';
    }
    joined += L'\0';
    return put(joined.data(), joined.size());
  }

 private:
  LPWSTR put(const wchar_t* units, size_t count) {
    size_t size = count * sizeof(wchar_t);
    bytes_ += size;
    if (high_ == nullptr) return nullptr;
    high_ -= size;
    std::memcpy(high_, units, size);
    return reinterpret_cast<LPWSTR>(high_);
  }

  LPBYTE low_ = nullptr;
  LPBYTE high_ = nullptr;
  size_t bytes_ = 0;
};

// The two-call protocol over `items`: `fill` makes one record and its strings.
template <class Record, class Item, class Fill>
BOOL pack(ApiCall& call, const std::vector<const Item*>& items, LPBYTE buffer, DWORD buffer_size, LPDWORD bytes_needed,
          LPDWORD count_returned, Fill fill) {
  StringPacker counter;
  for (const Item* item : items) {
    Record scratch{};
    fill(scratch, *item, counter);
  }
  const size_t needed = items.size() * sizeof(Record) + counter.bytes();
  *bytes_needed = static_cast<DWORD>(needed);
  if (count_returned != nullptr) *count_returned = 0;
  if (needed > buffer_size || (needed > 0 && buffer == nullptr)) return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
  if (buffer != nullptr) {
    StringPacker writer(buffer + items.size() * sizeof(Record), buffer + buffer_size);
    for (size_t i = 0; i < items.size(); ++i) {
      Record record{};
      fill(record, *items[i], writer);
      std::memcpy(buffer + i * sizeof(Record), &record, sizeof record);
    }
  }
  if (count_returned != nullptr) *count_returned = static_cast<DWORD>(items.size());
  return TRUE;
}

// The local server is named by nothing, or by "\\" and the computer's name.
DWORD check_server(ApiCall& call, LPCWSTR name) {
  if (name == nullptr || *name == L'\0') return ERROR_SUCCESS;
  std::wstring_view n(name);
  if (n.substr(0, 2) != L"\\\\") return ERROR_INVALID_NAME;
  n.remove_prefix(2);
  if (winsim::iequals(n, call.machine().computer_name()) || winsim::iequals(n, L"localhost")) return ERROR_SUCCESS;
  return RPC_S_SERVER_UNAVAILABLE;
}

void fill_printer_2(PRINTER_INFO_2W& r, const winsim::PrintQueue& q, StringPacker& p) {
  r.pPrinterName = p.text(q.name);
  r.pShareName = p.optional_text(q.share_name);
  r.pPortName = p.text(q.port_name);
  r.pDriverName = p.text(q.driver_name);
  r.pComment = p.optional_text(q.comment);
  r.pLocation = p.optional_text(q.location);
  r.pSepFile = p.optional_text(q.separator_file);
  r.pPrintProcessor = p.text(q.print_processor);
  r.pDatatype = p.text(q.datatype);
  r.pParameters = p.optional_text(q.parameters);
  r.Attributes = q.attributes;
  r.Priority = q.priority;
  r.DefaultPriority = q.default_priority;
  r.Status = q.status;
  r.cJobs = q.jobs;
}

void fill_driver_2(DRIVER_INFO_2W& r, const winsim::PrinterDriver& d, StringPacker& p) {
  r.cVersion = d.version;
  r.pName = p.text(d.name);
  r.pEnvironment = p.text(d.environment);
  r.pDriverPath = p.text(d.driver_path);
  r.pDataFile = p.text(d.data_file);
  r.pConfigFile = p.text(d.config_file);
}

void fill_driver_8(DRIVER_INFO_8W& r, const winsim::PrinterDriver& d, StringPacker& p) {
  r.cVersion = d.version;
  r.pName = p.text(d.name);
  r.pEnvironment = p.text(d.environment);
  r.pDriverPath = p.text(d.driver_path);
  r.pDataFile = p.text(d.data_file);
  r.pConfigFile = p.text(d.config_file);
  r.pHelpFile = p.optional_text(d.help_file);
  r.pDependentFiles = p.multi_text(d.dependent_files);
  r.pMonitorName = p.optional_text(d.monitor_name);
  r.pDefaultDataType = p.optional_text(d.default_datatype);
  r.pszzPreviousNames = p.multi_text(d.previous_names);
  r.ftDriverDate = d.driver_date;
  r.dwlDriverVersion = d.driver_version;
  r.pszMfgName = p.optional_text(d.manufacturer);
  r.pszOEMUrl = p.optional_text(d.oem_url);
  r.pszHardwareID = p.optional_text(d.hardware_id);
  r.pszProvider = p.optional_text(d.provider);
  r.pszPrintProcessor = p.optional_text(d.print_processor);
  r.pszVendorSetup = p.optional_text(d.vendor_setup);
  r.pszzColorProfiles = p.multi_text(d.color_profiles);
  r.pszInfPath = p.optional_text(d.inf_path);
  r.dwPrinterDriverAttributes = d.printer_driver_attributes;
  r.pszzCoreDriverDependencies = p.multi_text(d.core_driver_dependencies);
  r.ftMinInboxDriverVerDate = d.min_inbox_driver_date;
  r.dwlMinInboxDriverVerVersion = d.min_inbox_driver_version;
}

}  // namespace

BOOL WINAPI EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD buffer_size, LPDWORD bytes_needed,
                          LPDWORD count_returned) {
  ApiCall call("EnumPrintersW", name);
  if (call.blocked()) return call.fail(FALSE);
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);
  if (bytes_needed == nullptr || count_returned == nullptr) return call.fail(FALSE, kNullReferencePointer);
  if (level != 2) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  // Local enumerations ignore the name; a name enumeration names the local server here.
  if ((flags & PRINTER_ENUM_NAME) && !(flags & PRINTER_ENUM_LOCAL)) {
    if (DWORD error = check_server(call, name); error != ERROR_SUCCESS) return call.fail(FALSE, error);
  }
  // Installed queues are local; the user's connections to network printers carry the
  // network attribute.
  const bool local = (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) != 0;
  const bool connections = (flags & PRINTER_ENUM_CONNECTIONS) != 0;
  const bool only_shared = (flags & PRINTER_ENUM_SHARED) != 0;
  std::vector<const winsim::PrintQueue*> queues;
  for (const auto& q : spooler(call).queues()) {
    bool is_connection = (q.attributes & PRINTER_ATTRIBUTE_NETWORK) != 0;
    if (only_shared && !(q.attributes & PRINTER_ATTRIBUTE_SHARED)) continue;
    if (is_connection ? connections : local) queues.push_back(&q);
  }
  return pack<PRINTER_INFO_2W>(call, queues, buffer, buffer_size, bytes_needed, count_returned, fill_printer_2);
}

BOOL WINAPI EnumPrinterDriversW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD buffer_size,
                                LPDWORD bytes_needed, LPDWORD count_returned) {
  ApiCall call("EnumPrinterDriversW", environment);
  if (call.blocked()) return call.fail(FALSE);
  if (DWORD error = check_server(call, server); error != ERROR_SUCCESS) return call.fail(FALSE, error);
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);
  if (bytes_needed == nullptr || count_returned == nullptr) return call.fail(FALSE, kNullReferencePointer);
  if (level != 2 && level != 8) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  std::wstring_view wanted = environment ? std::wstring_view(environment) : Spooler::kDefaultEnvironment;
  const bool all = winsim::iequals(wanted, kAllEnvironments);
  if (!all && !known_environment(wanted)) return call.fail(FALSE, ERROR_INVALID_ENVIRONMENT);
  std::vector<const winsim::PrinterDriver*> drivers;
  for (const auto& d : spooler(call).drivers()) {
    if (all || winsim::iequals(d.environment, wanted)) drivers.push_back(&d);
  }
  if (level == 2) {
    return pack<DRIVER_INFO_2W>(call, drivers, buffer, buffer_size, bytes_needed, count_returned, fill_driver_2);
  }
  return pack<DRIVER_INFO_8W>(call, drivers, buffer, buffer_size, bytes_needed, count_returned, fill_driver_8);
}

BOOL WINAPI EnumPortsW(LPWSTR server, DWORD level, LPBYTE buffer, DWORD buffer_size, LPDWORD bytes_needed,
                       LPDWORD count_returned) {
  ApiCall call("EnumPortsW", server);
  if (call.blocked()) return call.fail(FALSE);
  if (DWORD error = check_server(call, server); error != ERROR_SUCCESS) return call.fail(FALSE, error);
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);
  if (bytes_needed == nullptr || count_returned == nullptr) return call.fail(FALSE, kNullReferencePointer);
  std::vector<const winsim::PrinterPort*> ports;
  for (const auto& p : spooler(call).ports()) ports.push_back(&p);
  if (level == 1) {
    return pack<PORT_INFO_1W>(
        call, ports, buffer, buffer_size, bytes_needed, count_returned,
        [](PORT_INFO_1W& r, const winsim::PrinterPort& port, StringPacker& p) { r.pName = p.text(port.name); });
  }
  if (level != 2) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  return pack<PORT_INFO_2W>(call, ports, buffer, buffer_size, bytes_needed, count_returned,
                            [](PORT_INFO_2W& r, const winsim::PrinterPort& port, StringPacker& p) {
                              r.pPortName = p.text(port.name);
                              r.pMonitorName = p.text(port.monitor);
                              r.pDescription = p.text(port.description);
                              r.fPortType = port.type;
                            });
}

BOOL WINAPI EnumMonitorsW(LPWSTR server, DWORD level, LPBYTE buffer, DWORD buffer_size, LPDWORD bytes_needed,
                          LPDWORD count_returned) {
  ApiCall call("EnumMonitorsW", server);
  if (call.blocked()) return call.fail(FALSE);
  if (DWORD error = check_server(call, server); error != ERROR_SUCCESS) return call.fail(FALSE, error);
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);
  if (bytes_needed == nullptr || count_returned == nullptr) return call.fail(FALSE, kNullReferencePointer);
  std::vector<const winsim::PortMonitor*> monitors;
  for (const auto& m : spooler(call).monitors()) monitors.push_back(&m);
  if (level == 1) {
    return pack<MONITOR_INFO_1W>(
        call, monitors, buffer, buffer_size, bytes_needed, count_returned,
        [](MONITOR_INFO_1W& r, const winsim::PortMonitor& m, StringPacker& p) { r.pName = p.text(m.name); });
  }
  if (level != 2) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  return pack<MONITOR_INFO_2W>(call, monitors, buffer, buffer_size, bytes_needed, count_returned,
                               [](MONITOR_INFO_2W& r, const winsim::PortMonitor& m, StringPacker& p) {
                                 r.pName = p.text(m.name);
                                 r.pEnvironment = p.text(m.environment);
                                 r.pDLLName = p.text(m.dll);
                               });
}

BOOL WINAPI OpenPrinterW(LPWSTR printer_name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  ApiCall call("OpenPrinterW", printer_name);
  if (call.blocked()) return call.fail(FALSE);
  if (printer == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  *printer = nullptr;
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);

  auto object = std::make_shared<PrinterObject>();
  object->run = spooler(call).run();
  std::wstring_view name = printer_name ? std::wstring_view(printer_name) : std::wstring_view();
  // "\\server" opens the server, "\\server\queue" a queue of that server; a connection is
  // named by its full name.
  if (name.substr(0, 2) == L"\\\\" && spooler(call).find_queue(name) == nullptr) {
    std::wstring_view rest = name.substr(2);
    size_t slash = rest.find(L'\\');
    std::wstring server(L"\\\\");
    server += rest.substr(0, slash);
    if (check_server(call, server.c_str()) != ERROR_SUCCESS) return call.fail(FALSE, ERROR_INVALID_PRINTER_NAME);
    name = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash + 1);
  }
  if (name.empty()) {
    object->server = true;
  } else {
    const winsim::PrintQueue* queue = spooler(call).find_queue(name);
    if (queue == nullptr) return call.fail(FALSE, ERROR_INVALID_PRINTER_NAME);
    object->queue = queue->id;
  }
  ACCESS_MASK access = map_generic(defaults ? defaults->DesiredAccess : 0, object->server);
  if (access == 0) access = object->server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  if (!access_allowed(call, access, object->server)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  *printer = call.process().handles.insert(object, access);
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD buffer_size, LPDWORD bytes_needed) {
  ApiCall call("GetPrinterW");
  if (call.blocked()) return call.fail(FALSE);
  auto object = call.process().handles.get<PrinterObject>(printer);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  DWORD error = ERROR_SUCCESS;
  const winsim::PrintQueue* queue = handle_queue(call, *object, &error);
  if (queue == nullptr) return call.fail(FALSE, error);
  if (bytes_needed == nullptr) return call.fail(FALSE, kNullReferencePointer);
  if (level != 2) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  return pack<PRINTER_INFO_2W>(call, std::vector<const winsim::PrintQueue*>{queue}, buffer, buffer_size, bytes_needed,
                               nullptr, fill_printer_2);
}

BOOL WINAPI ClosePrinter(HANDLE printer) {
  ApiCall call("ClosePrinter");
  if (call.blocked()) return call.fail(FALSE);
  if (!call.process().handles.get<PrinterObject>(printer)) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  // The client's side of the handle goes whether or not the spooler still listens.
  call.process().handles.close(printer);
  return TRUE;
}

BOOL WINAPI SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  ApiCall call("SetPrinterW");
  if (call.blocked()) return call.fail(FALSE);
  auto object = call.process().handles.get<PrinterObject>(printer);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  DWORD error = ERROR_SUCCESS;
  winsim::PrintQueue* queue = handle_queue(call, *object, &error);
  if (queue == nullptr) return call.fail(FALSE, error);
  // A command goes with level 0 only. The levels that set printer data are not modelled.
  if (command != 0 && level != 0) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (level != 0) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  if (command < PRINTER_CONTROL_PAUSE || command > PRINTER_CONTROL_SET_STATUS)
    return call.fail(FALSE, ERROR_INVALID_PRINTER_COMMAND);
  // Only the status command carries data.
  if ((command == PRINTER_CONTROL_SET_STATUS) != (info != nullptr)) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (!(call.process().handles.find(printer)->access & PRINTER_ACCESS_ADMINISTER))
    return call.fail(FALSE, ERROR_ACCESS_DENIED);
  switch (command) {
    case PRINTER_CONTROL_PAUSE:
      queue->status |= PRINTER_STATUS_PAUSED;
      break;
    case PRINTER_CONTROL_RESUME:
      queue->status &= ~static_cast<DWORD>(PRINTER_STATUS_PAUSED);
      break;
    case PRINTER_CONTROL_PURGE:
      spooler(call).purge_jobs(queue->name);
      break;
    default: {
      // Paused and pending deletion are the spooler's to set.
      constexpr DWORD kKept = PRINTER_STATUS_PAUSED | PRINTER_STATUS_PENDING_DELETION;
      DWORD status = 0;
      std::memcpy(&status, info, sizeof status);
      queue->status = (queue->status & kKept) | (status & ~kKept);
      break;
    }
  }
  return TRUE;
}

BOOL WINAPI DeletePrinter(HANDLE printer) {
  ApiCall call("DeletePrinter");
  if (call.blocked()) return call.fail(FALSE);
  auto object = call.process().handles.get<PrinterObject>(printer);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  DWORD error = ERROR_SUCCESS;
  winsim::PrintQueue* queue = handle_queue(call, *object, &error);
  if (queue == nullptr) return call.fail(FALSE, error);
  if (!(call.process().handles.find(printer)->access & DELETE)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  // A paused queue would never print its jobs, so it cannot wait for them to go.
  if ((queue->status & PRINTER_STATUS_PAUSED) && queue->jobs > 0) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  // The handle stays open; the caller still closes it.
  spooler(call).delete_queue(queue->name);
  return TRUE;
}

BOOL WINAPI DeletePrinterDriverExW(LPWSTR server, LPWSTR environment, LPWSTR driver_name, DWORD delete_flags,
                                   DWORD version) {
  ApiCall call("DeletePrinterDriverExW", driver_name);
  if (call.blocked()) return call.fail(FALSE);
  if (DWORD error = check_server(call, server); error != ERROR_SUCCESS) return call.fail(FALSE, error);
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);
  constexpr DWORD kKnownFlags = DPD_DELETE_UNUSED_FILES | DPD_DELETE_SPECIFIC_VERSION | DPD_DELETE_ALL_FILES;
  if (driver_name == nullptr || (delete_flags & ~kKnownFlags) != 0) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  std::wstring_view env = environment ? std::wstring_view(environment) : Spooler::kDefaultEnvironment;
  if (!known_environment(env)) return call.fail(FALSE, ERROR_INVALID_ENVIRONMENT);
  if (!winsim::security::is_elevated(call.process())) return call.fail(FALSE, ERROR_ACCESS_DENIED);

  // Every version of the driver in that environment, or the one asked for.
  const bool specific = (delete_flags & DPD_DELETE_SPECIFIC_VERSION) != 0;
  auto chosen = [&](const winsim::PrinterDriver& d) {
    return winsim::iequals(d.name, driver_name) && winsim::iequals(d.environment, env) &&
           (!specific || d.version == version);
  };
  std::vector<winsim::PrinterDriver*> drivers;
  for (auto& d : spooler(call).drivers())
    if (chosen(d)) drivers.push_back(&d);
  if (drivers.empty()) return call.fail(FALSE, ERROR_UNKNOWN_PRINTER_DRIVER);
  for (winsim::PrinterDriver* d : drivers) {
    if (d->busy_answers > 0) {
      --d->busy_answers;
      return call.fail(FALSE, ERROR_BUSY);
    }
  }
  for (winsim::PrinterDriver* d : drivers)
    if (spooler(call).driver_in_use(*d)) return call.fail(FALSE, ERROR_PRINTER_DRIVER_IN_USE);

  std::vector<std::wstring> files;
  for (const winsim::PrinterDriver* d : drivers) {
    for (const std::wstring* f : {&d->driver_path, &d->data_file, &d->config_file, &d->help_file})
      if (!f->empty()) files.push_back(*f);
    files.insert(files.end(), d->dependent_files.begin(), d->dependent_files.end());
  }
  std::erase_if(spooler(call).drivers(), chosen);
  // Without a file flag the files stay; with one, those no remaining driver names go.
  if (delete_flags & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) {
    auto& fs = winsim::file_system(call.machine());
    for (const std::wstring& file : files) {
      bool used = false;
      for (const auto& d : spooler(call).drivers()) {
        for (const std::wstring* f : {&d.driver_path, &d.data_file, &d.config_file, &d.help_file})
          used = used || winsim::iequals(*f, file);
        for (const std::wstring& f : d.dependent_files) used = used || winsim::iequals(f, file);
      }
      // Driver files are named by full paths; anything else names no file.
      const bool absolute = file.size() > 2 && file[1] == L':' && file[2] == L'\\';
      if (!used && absolute && fs.exists(file)) fs.remove(file);
    }
  }
  return TRUE;
}
