#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include <winsim/machine.h>
#include <winsim/mappings.h>
#include <winsim/sync.h>

namespace {

// The tracer's settings block: one per process id, shared by the modules of that process.
TEST(Mappings, ViewsInDifferentProcessesShareTheBytes) {
  winsim::Machine m;
  const std::wstring name = L"TarnTracerSharedMemory4242";
  winsim::Process& owner = m.create_process({});
  HANDLE owner_handle = nullptr;
  {
    winsim::Machine::AsProcess as(m, owner);
    owner_handle = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 3672, name.c_str());
    ASSERT_NE(owner_handle, nullptr);
    auto* view = static_cast<unsigned char*>(MapViewOfFile(owner_handle, FILE_MAP_ALL_ACCESS, 0, 0, 3672));
    ASSERT_NE(view, nullptr);
    view[0] = 4;  // the level
  }
  m.run({}, [&]() -> DWORD {
    HANDLE h = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    EXPECT_NE(h, nullptr);
    auto* view = static_cast<unsigned char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 3672));
    EXPECT_NE(view, nullptr);
    if (view != nullptr) {
      EXPECT_EQ(view[0], 4);
      view[4] = 2;  // the output kind
    }
    return 0;  // the process ends: its handle closes and its view goes
  });
  auto object = m.component<winsim::SectionNames>().find(winsim::NamedObjects::key_for(name, 1));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->section->read(0, 8), (std::vector<uint8_t>{4, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(m.find_process(owner.id)->state<winsim::MappedViews>().count(), 1u);

  // Sessions have their own Local namespace; Global is shared.
  winsim::ProcessSpec other_session;
  other_session.session_id = 2;
  m.run(other_session, [&]() -> DWORD {
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE global = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, L"Global\\winsim");
    EXPECT_NE(global, nullptr);
    winsim::Machine::AsProcess as(m, owner);
    HANDLE seen = OpenFileMappingW(FILE_MAP_READ, FALSE, L"Global\\winsim");
    EXPECT_NE(seen, nullptr);
    CloseHandle(seen);
    return 0;
  });
}

TEST(Mappings, CopyOnWriteViewsKeepTheirChangesToThemselves) {
  winsim::Machine m;
  HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(h, nullptr);
  auto* shared = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
  auto* copy = static_cast<char*>(MapViewOfFile(h, FILE_MAP_COPY, 0, 0, 0));
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(copy, nullptr);
  shared[0] = 'a';
  EXPECT_EQ(copy[0], 'a');
  copy[0] = 'b';
  EXPECT_EQ(shared[0], 'a');
  EXPECT_TRUE(UnmapViewOfFile(copy + 100));  // any address inside the view
  EXPECT_TRUE(UnmapViewOfFile(shared));
  EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
