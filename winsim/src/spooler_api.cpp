// Print spooler functions over the machine's Spooler. Results come back in the caller's one
// buffer: the array of structures first, their strings packed from the buffer's end, and
// the two-call size protocol (ERROR_INSUFFICIENT_BUFFER with the size needed and a count of 0).
#include <windows.h>
#include <winsim/api_call.h>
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
  std::wstring queue;
  uint64_t run = 0;
};

Spooler& spooler(ApiCall& call) { return call.machine().component<Spooler>(); }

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
  if (!all) {
    bool known = false;
    for (auto env : kKnownEnvironments) known = known || winsim::iequals(env, wanted);
    if (!known) return call.fail(FALSE, ERROR_INVALID_ENVIRONMENT);
  }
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
    object->queue = queue->name;
  }
  ACCESS_MASK access = defaults ? defaults->DesiredAccess : 0;
  if (access == 0) access = object->server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  *printer = call.process().handles.insert(object, access);
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD buffer_size, LPDWORD bytes_needed) {
  ApiCall call("GetPrinterW");
  if (call.blocked()) return call.fail(FALSE);
  auto object = call.process().handles.get<PrinterObject>(printer);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (!spooler(call).available()) return call.fail(FALSE, RPC_S_SERVER_UNAVAILABLE);
  // A handle from before the spooler's last start names nothing the spooler knows now.
  if (object->run != spooler(call).run() || object->server) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (bytes_needed == nullptr) return call.fail(FALSE, kNullReferencePointer);
  if (level != 2) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  const winsim::PrintQueue* queue = spooler(call).find_queue(object->queue);
  if (queue == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);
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
