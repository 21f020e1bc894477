#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/modules.h>

namespace {

using AddFunction = int (*)(int, int);
using CallsFunction = int (*)();

// Exports come back as FARPROC and are called through their real type.
template <class F>
F function(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

constexpr wchar_t kModule[] = L"WinsimFixture.dll";

std::wstring module_file(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

// Runs `body` as a process of `process_desc`; `body` may use ASSERT_*.
template <class Body>
void run(winsim::Machine& machine, const winsim::ProcessSpec& process_desc, Body body) {
  machine.run(process_desc, [&]() -> DWORD {
    body();
    return 0;
  });
}

// A machine whose disk shows the fixture modules in C:\Host\Engine.
class ModuleLoading : public testing::Test {
 protected:
  ModuleLoading() { winsim::file_system(machine).mount_host_directory(L"C:\\Host\\Engine", WINSIM_FIXTURE_MODULES); }
  winsim::Machine machine;
};

TEST_F(ModuleLoading, FindsTheModuleThroughTheCurrentDirectoryAndResolvesItsExports) {
  winsim::ProcessSpec process_desc;
  process_desc.current_directory = L"C:\\Host\\Engine";
  run(machine, process_desc, [&] {
    HMODULE module = LoadLibraryW(kModule);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module_file(module), L"C:\\Host\\Engine\\WinsimFixture.dll");

    auto add = function<AddFunction>(module, "winsim_fixture_add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "TarnFramework_Missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
  });
  const auto& calls = machine.trace().calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().function, "LoadLibraryW");
  EXPECT_EQ(calls.front().subject, kModule);
}

TEST_F(ModuleLoading, SearchOrderPathsAndFailures) {
  auto& fs = winsim::file_system(machine);
  fs.mount_host_directory(L"C:\\App", WINSIM_FIXTURE_MODULES);
  fs.create_file(L"C:\\Host\\Engine\\Simulated.dll", "MZ only in the simulation");
  winsim::ProcessSpec process_desc;
  process_desc.image_path = L"C:\\App\\host.exe";
  process_desc.current_directory = L"C:\\Host\\Engine";
  run(machine, process_desc, [&] {
    // The program's own directory comes before the current directory.
    HMODULE first = LoadLibraryW(L"winsimfixture");  // ".dll" is implied
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(module_file(first), L"C:\\App\\WinsimFixture.dll");
    // A loaded module answers to its name wherever the search would lead.
    EXPECT_EQ(LoadLibraryW(kModule), first);
    // A path is taken as given, relative to the current directory, and makes its own module.
    HMODULE relative = LoadLibraryW(L"..\\Engine\\WinsimFixture.dll");
    ASSERT_NE(relative, nullptr);
    EXPECT_NE(relative, first);
    EXPECT_EQ(module_file(relative), L"C:\\Host\\Engine\\WinsimFixture.dll");
    EXPECT_EQ(LoadLibraryExW(L"C:\\Host\\Engine\\WinsimFixture.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), relative);

    struct Refused {
      const wchar_t* name;
      DWORD flags;
      DWORD error;
    };
    const Refused refused[] = {
        {L"TarnFrameworkNative.dll", 0, ERROR_MOD_NOT_FOUND},
        {L"C:\\Missing\\WinsimFixture.dll", LOAD_WITH_ALTERED_SEARCH_PATH, ERROR_MOD_NOT_FOUND},
        {L"Simulated.dll", 0, ERROR_BAD_EXE_FORMAT},            // no host library behind it
        {L"NotAModule.dll", 0, ERROR_BAD_EXE_FORMAT},           // the host refuses it
        {L"C:\\App\\WinsimFixture.dll", 0x800, ERROR_INVALID_PARAMETER},  // other flags
    };
    for (const auto& r : refused) {
      SetLastError(0);
      EXPECT_EQ(LoadLibraryExW(r.name, nullptr, r.flags), nullptr) << testing::PrintToString(std::wstring(r.name));
      EXPECT_EQ(GetLastError(), r.error) << testing::PrintToString(std::wstring(r.name));
    }
  });
}

TEST_F(ModuleLoading, ReferenceCountsDecideWhenTheLibraryIsUnloaded) {
  winsim::ProcessSpec process_desc;
  process_desc.current_directory = L"C:\\Host\\Engine";
  run(machine, process_desc, [&] {
    HMODULE module = LoadLibraryW(kModule);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadLibraryW(kModule), module);
    auto calls = function<CallsFunction>(module, "winsim_fixture_calls");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(calls(), 2);

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_NE(GetProcAddress(module, "winsim_fixture_calls"), nullptr);  // one reference left
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, "winsim_fixture_calls"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetModuleFileNameW(module, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // Loaded again, the library starts from scratch: it really was unloaded.
    HMODULE again = LoadLibraryW(kModule);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, module);
    calls = function<CallsFunction>(again, "winsim_fixture_calls");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls(), 1);
    EXPECT_TRUE(FreeLibrary(again));
  });
}

TEST_F(ModuleLoading, ModulesBelongToTheProcessThatLoadedThem) {
  winsim::ProcessSpec process_desc;
  process_desc.current_directory = L"C:\\Host\\Engine";
  HMODULE module = nullptr;
  winsim::Process& other = machine.create_process(process_desc);
  run(machine, process_desc, [&] {
    module = LoadLibraryW(kModule);
    EXPECT_NE(module, nullptr);
    winsim::Machine::AsProcess as(machine, other);
    EXPECT_EQ(GetProcAddress(module, "winsim_fixture_add"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  });
  EXPECT_EQ(winsim::module_path(other, module), nullptr);
}

}  // namespace
