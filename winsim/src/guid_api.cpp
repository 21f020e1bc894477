// CoCreateGuid from the machine's seeded sequence, and the registry text form of a GUID.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include <winsim/api_call.h>
#include <winsim/guid.h>

using winsim::ApiCall;

namespace winsim {

GUID GuidSource::next() {
  // splitmix64, twice per GUID; shaped as a random (version 4, RFC 4122 variant) GUID.
  auto step = [this] {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  uint64_t high = step();
  uint64_t low = step();
  GUID g;
  g.Data1 = static_cast<uint32_t>(high >> 32);
  g.Data2 = static_cast<uint16_t>(high >> 16);
  g.Data3 = static_cast<uint16_t>((high & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(low >> (8 * (7 - i)));
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace winsim

HRESULT WINAPI CoCreateGuid(GUID* guid) {
  ApiCall call("CoCreateGuid");
  if (call.blocked()) return call.fail(E_FAIL);
  if (guid == nullptr) return call.fail(E_INVALIDARG, ERROR_INVALID_PARAMETER);
  *guid = call.machine().component<winsim::GuidSource>().next();
  return S_OK;
}

int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
  constexpr int kLength = 39;  // "{8-4-4-4-12}" and the terminator
  if (text == nullptr || size < kLength) return 0;
  char narrow[kLength + 1];
  std::snprintf(narrow, sizeof narrow, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  for (int i = 0; i < kLength; ++i) text[i] = static_cast<wchar_t>(narrow[i]);
  return kLength;
}
