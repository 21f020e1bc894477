#include "tarncore.h"

CTarnOptions::CTarnOptions() = default;
CTarnOptions::~CTarnOptions() = default;

int CTarnOptions::GetOptionCount() const {
  return static_cast<int>(m_boolOptions.size() + m_stringOptions.size());
}

bool CTarnOptions::HasOption(const wchar_t* name) const {
  if (name == nullptr) return false;
  return m_boolOptions.count(name) != 0 || m_stringOptions.count(name) != 0;
}

// An option has one kind: setting it again, of either kind, replaces it.
void CTarnOptions::SetBoolOption(const wchar_t* name, int value) {
  if (name == nullptr) return;
  m_stringOptions.erase(name);
  m_boolOptions[name] = value;
}

void CTarnOptions::SetStringOption(const wchar_t* name, const wchar_t* value) {
  if (name == nullptr) return;
  m_boolOptions.erase(name);
  m_stringOptions[name] = value != nullptr ? value : L"";
}

bool CTarnOptions::GetBoolOption(const wchar_t* name, int* value) const {
  if (name == nullptr) return false;
  auto it = m_boolOptions.find(name);
  if (it == m_boolOptions.end()) return false;
  if (value != nullptr) *value = it->second;
  return true;
}

bool CTarnOptions::GetStringOption(const wchar_t* name, std::wstring* value) const {
  if (name == nullptr) return false;
  auto it = m_stringOptions.find(name);
  if (it == m_stringOptions.end()) return false;
  if (value != nullptr) *value = it->second;
  return true;
}
