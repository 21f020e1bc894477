// TarnPal on the simulated machine: the support directory and the tick count.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <winsim/machine.h>

#include "tarnpal.h"

namespace {

constexpr wchar_t kHostImage[] = L"C:\\Program Files\\Tarn\\Host\\zelt-convert.exe";

// The support directory as a process of `process_desc` sees it; "(failed)" when the call fails.
std::wstring SupportDirectory(winsim::Machine& machine, const winsim::ProcessSpec& process_desc, int capacity = 1024) {
  std::wstring answer;
  machine.run(process_desc, [&] {
    std::wstring buffer(static_cast<size_t>(capacity), L'#');
    if (tarnpal_Directory_GetSupportDirectory(buffer.data(), capacity) == 0) {
      answer = L"(failed)";
    } else {
      answer = buffer.c_str();
    }
    return DWORD{0};
  });
  return answer;
}

TEST(TarnPal, SupportDirectoryFromTheEnvironmentElseTheExecutable) {
  winsim::Machine machine;
  winsim::ProcessSpec process_desc;
  process_desc.image_path = kHostImage;
  EXPECT_EQ(SupportDirectory(machine, process_desc), L"C:\\Program Files\\Tarn\\Host");

  process_desc.environment[L"TARNPAL_SUPPORT_DIR"] = L"C:\\Program Files\\Tarn\\Support";
  EXPECT_EQ(SupportDirectory(machine, process_desc), L"C:\\Program Files\\Tarn\\Support");
  // Exactly fitting with its NUL, and one unit short.
  EXPECT_EQ(SupportDirectory(machine, process_desc, 30), L"C:\\Program Files\\Tarn\\Support");
  EXPECT_EQ(SupportDirectory(machine, process_desc, 29), L"(failed)");

  process_desc.environment[L"TARNPAL_SUPPORT_DIR"] = L"";
  EXPECT_EQ(SupportDirectory(machine, process_desc), L"C:\\Program Files\\Tarn\\Host");
  process_desc.environment.clear();
  process_desc.image_path = L"C:\\zelt-convert.exe";
  EXPECT_EQ(SupportDirectory(machine, process_desc), L"C:\\");
}

TEST(TarnPal, ElapsedMillisecondsFollowTheMachineClock) {
  winsim::Machine machine;
  uint64_t start = tarnpal_GetHiResTickCount(nullptr, nullptr);
  Sleep(1500);
  double elapsed = -1;
  tarnpal_GetHiResTickCount(&start, &elapsed);
  EXPECT_EQ(elapsed, 1500.0);
}

}  // namespace
