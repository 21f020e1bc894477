// The file system model where Wine cannot check it: links, security descriptors, drives,
// host-backed directories, other processes holding files, network and device paths.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <winsim/filesystem.h>
#include <winsim/machine.h>

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

HANDLE open(const wchar_t* path, DWORD flags = 0, DWORD access = GENERIC_READ) {
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
}

std::wstring final_path(HANDLE h) {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetFinalPathNameByHandleW(h, buffer, MAX_PATH, 0);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : L"<error>";
}

FILE_ATTRIBUTE_TAG_INFO tag_of(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  EXPECT_TRUE(GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof(tag)));
  return tag;
}

std::string read_all(HANDLE h) {
  char buffer[256];
  DWORD n = 0;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof(buffer), &n, nullptr));
  return std::string(buffer, n);
}

class FileSystemModel : public testing::Test {
 protected:
  winsim::Machine machine;
  winsim::FileSystem& fs = winsim::file_system(machine);
};

TEST_F(FileSystemModel, JunctionsAreFollowedUnlessOpenedAsThemselves) {
  fs.create_file(L"C:\\Real\\Dir\\data.txt", "payload");
  fs.create_junction(L"C:\\Link", L"C:\\Real");

  // Inner component: always followed, whatever the flags say.
  Handle through(open(L"C:\\link\\Dir\\data.txt", FILE_FLAG_OPEN_REPARSE_POINT));
  ASSERT_TRUE(through.valid()) << GetLastError();
  EXPECT_EQ(read_all(through.get()), "payload");
  EXPECT_EQ(final_path(through.get()), L"\\\\?\\C:\\Real\\Dir\\data.txt");

  // Last component, followed: the target directory.
  Handle followed(open(L"C:\\Link", FILE_FLAG_BACKUP_SEMANTICS));
  ASSERT_TRUE(followed.valid());
  EXPECT_EQ(tag_of(followed.get()).ReparseTag, 0u);
  EXPECT_EQ(final_path(followed.get()), L"\\\\?\\C:\\Real");

  // Last component, opened as itself: a directory carrying the mount-point tag.
  Handle itself(open(L"C:\\Link", FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  ASSERT_TRUE(itself.valid());
  FILE_ATTRIBUTE_TAG_INFO tag = tag_of(itself.get());
  EXPECT_EQ(tag.ReparseTag, static_cast<DWORD>(IO_REPARSE_TAG_MOUNT_POINT));
  EXPECT_EQ(tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
            static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(final_path(itself.get()), L"\\\\?\\C:\\Link");
  // Still a directory: without backup semantics it cannot be opened.
  EXPECT_FALSE(Handle(open(L"C:\\Link", FILE_FLAG_OPEN_REPARSE_POINT)).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  EXPECT_EQ(GetFileAttributesW(L"C:\\Link"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  // Removing the junction leaves its target alone; an open handle without delete sharing
  // stands in the way until it is closed.
  EXPECT_FALSE(RemoveDirectoryW(L"C:\\Link"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  itself.reset();
  EXPECT_TRUE(RemoveDirectoryW(L"C:\\Link"));
  EXPECT_EQ(fs.read_file(L"C:\\Real\\Dir\\data.txt"), "payload");
}

TEST_F(FileSystemModel, SymbolicLinksToFilesAndDirectories) {
  fs.create_file(L"C:\\Data\\real.txt", "content");
  fs.create_symlink(L"C:\\Data\\abs.lnk", L"C:\\Data\\real.txt", false);
  fs.create_symlink(L"C:\\Data\\rel.lnk", L"real.txt", false);
  fs.create_symlink(L"C:\\DirLink", L"C:\\Data", true);
  fs.create_symlink(L"C:\\Data\\dangling.lnk", L"C:\\Nowhere\\x.txt", false);

  for (const wchar_t* path : {L"C:\\Data\\abs.lnk", L"C:\\Data\\rel.lnk", L"C:\\DirLink\\rel.lnk"}) {
    Handle h(open(path));
    ASSERT_TRUE(h.valid()) << GetLastError();
    EXPECT_EQ(read_all(h.get()), "content");
    EXPECT_EQ(final_path(h.get()), L"\\\\?\\C:\\Data\\real.txt");
    EXPECT_EQ(tag_of(h.get()).ReparseTag, 0u);
  }
  Handle link(open(L"C:\\Data\\abs.lnk", FILE_FLAG_OPEN_REPARSE_POINT));
  ASSERT_TRUE(link.valid());
  FILE_ATTRIBUTE_TAG_INFO tag = tag_of(link.get());
  EXPECT_EQ(tag.ReparseTag, static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK));
  EXPECT_TRUE(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_FALSE(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  Handle dir_link(open(L"C:\\DirLink", FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  ASSERT_TRUE(dir_link.valid());
  EXPECT_EQ(tag_of(dir_link.get()).ReparseTag, static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK));

  // A dangling link leads nowhere when followed, and is still there as itself.
  EXPECT_FALSE(Handle(open(L"C:\\Data\\dangling.lnk")).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(Handle(open(L"C:\\Data\\dangling.lnk", FILE_FLAG_OPEN_REPARSE_POINT)).valid());

  // Deleting a link deletes the link.
  link.reset();
  EXPECT_TRUE(DeleteFileW(L"C:\\Data\\abs.lnk"));
  EXPECT_EQ(fs.read_file(L"C:\\Data\\real.txt"), "content");
  EXPECT_EQ(fs.link_count(L"C:\\Data\\real.txt"), 1u);
}

TEST_F(FileSystemModel, ALinkToADriveRoot) {
  fs.set_drive(L'E', DRIVE_REMOVABLE);
  fs.create_file(L"E:\\Top\\x.txt", "on E");
  fs.create_junction(L"C:\\E", L"E:\\");
  Handle h(open(L"C:\\E\\Top\\x.txt"));
  ASSERT_TRUE(h.valid()) << GetLastError();
  EXPECT_EQ(final_path(h.get()), L"\\\\?\\E:\\Top\\x.txt");
}

TEST_F(FileSystemModel, LinkLoopsGiveUp) {
  fs.create_junction(L"C:\\A", L"C:\\B");
  fs.create_junction(L"C:\\B", L"C:\\A");
  EXPECT_FALSE(Handle(open(L"C:\\A\\x.txt")).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_RESOLVE_FILENAME));
}

TEST_F(FileSystemModel, SecurityDescriptorsAreStoredAsGiven) {
  const std::vector<uint8_t> by_default = fs.default_security();
  ASSERT_GE(by_default.size(), 20u);
  EXPECT_EQ(by_default[0], 1);                  // revision
  EXPECT_EQ(by_default[3] & 0x80, 0x80);        // self-relative
  EXPECT_EQ(fs.security(L"C:\\Windows"), by_default);

  // A self-relative descriptor: owner S-1-5-18, no group, no DACL.
  std::vector<uint8_t> sd = {1, 0, 0x00, 0x80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  std::vector<uint8_t> padded = sd;
  padded.resize(64, 0xEE);  // bytes past the descriptor are not part of it
  SECURITY_ATTRIBUTES sa{sizeof(sa), padded.data(), FALSE};
  Handle file(CreateFileW(L"C:\\owned.txt", GENERIC_WRITE, 0, &sa, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(fs.security(L"C:\\owned.txt"), sd);
  ASSERT_TRUE(CreateDirectoryW(L"C:\\OwnedDir", &sa));
  EXPECT_EQ(fs.security(L"C:\\OwnedDir"), sd);
  // Opening an existing file leaves its descriptor alone.
  Handle again(CreateFileW(L"C:\\Windows\\Temp\\x", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  Handle reopened(CreateFileW(L"C:\\Windows\\Temp\\x", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_ALWAYS, 0, nullptr));
  EXPECT_EQ(fs.security(L"C:\\Windows\\Temp\\x"), by_default);

  // The absolute form is stored self-relative.
  uint8_t owner[12] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  struct {
    BYTE revision, sbz1;
    WORD control;
    void* owner;
    void* group;
    void* sacl;
    void* dacl;
  } absolute{1, 0, 0, owner, nullptr, nullptr, nullptr};
  SECURITY_ATTRIBUTES sa2{sizeof(sa2), &absolute, FALSE};
  ASSERT_TRUE(CreateDirectoryW(L"C:\\AbsDir", &sa2));
  EXPECT_EQ(fs.security(L"C:\\AbsDir"), sd);

  // Handles reach the same bytes, and the model sets them.
  fs.set_security(L"C:\\owned.txt", by_default);
  auto object = machine.current_process().handles.find(file.get())->object;
  ASSERT_NE(object->security_descriptor(), nullptr);
  EXPECT_EQ(*object->security_descriptor(), by_default);
}

TEST_F(FileSystemModel, DriveTypesAndSerials) {
  EXPECT_EQ(GetDriveTypeW(L"C:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveTypeW(nullptr), static_cast<UINT>(DRIVE_FIXED));
  fs.set_drive(L'D', DRIVE_CDROM);
  fs.set_drive(L'e', DRIVE_REMOVABLE, 0x1234);
  fs.set_drive(L'N', DRIVE_REMOTE);
  EXPECT_EQ(GetDriveTypeW(L"D:\\"), static_cast<UINT>(DRIVE_CDROM));
  EXPECT_EQ(GetDriveTypeW(L"E:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_EQ(GetDriveTypeW(L"n:\\"), static_cast<UINT>(DRIVE_REMOTE));
  // A junction on C: to a directory of E: is on E:.
  fs.create_directory(L"E:\\Stick");
  fs.create_junction(L"C:\\ToStick", L"E:\\Stick");
  EXPECT_EQ(GetDriveTypeW(L"C:\\ToStick\\"), static_cast<UINT>(DRIVE_REMOVABLE));

  Handle on_c(open(L"C:\\Windows", FILE_FLAG_BACKUP_SEMANTICS));
  Handle on_e(open(L"E:\\Stick", FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION c{}, e{};
  ASSERT_TRUE(GetFileInformationByHandle(on_c.get(), &c));
  ASSERT_TRUE(GetFileInformationByHandle(on_e.get(), &e));
  EXPECT_EQ(e.dwVolumeSerialNumber, 0x1234u);
  EXPECT_NE(c.dwVolumeSerialNumber, e.dwVolumeSerialNumber);
  EXPECT_FALSE(CreateHardLinkW(L"E:\\link.txt", L"C:\\Windows\\Temp\\..\\..\\x", nullptr));

  fs.remove_drive(L'D');
  EXPECT_EQ(GetDriveTypeW(L"D:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  EXPECT_FALSE(Handle(open(L"D:\\x.txt")).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileSystemModel, HardLinksAcrossDrivesAreRefused) {
  fs.set_drive(L'E', DRIVE_FIXED);
  fs.create_file(L"C:\\f.txt", "x");
  EXPECT_FALSE(CreateHardLinkW(L"E:\\f.txt", L"C:\\f.txt", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
}

TEST_F(FileSystemModel, HostBackedDirectoriesShowTheHostFiles) {
  auto host = std::filesystem::temp_directory_path() /
              ("winsim-host-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(host / "sub");
  std::ofstream(host / "engine.so", std::ios::binary) << "ELF bytes";
  std::ofstream(host / "sub" / "data.bin", std::ios::binary) << "more";

  fs.mount_host_directory(L"C:\\Host\\Engine", host.string());
  EXPECT_EQ(fs.host_path(L"C:\\host\\engine\\engine.so"), (host / "engine.so").string());
  EXPECT_EQ(fs.host_path(L"C:\\Host\\Engine\\sub\\data.bin"), (host / "sub" / "data.bin").string());
  EXPECT_EQ(fs.host_path(L"C:\\Host\\Engine\\missing.so"), std::nullopt);
  EXPECT_EQ(fs.list(L"C:\\Host\\Engine"), (std::vector<std::wstring>{L"engine.so", L"sub"}));

  {
    Handle h(open(L"C:\\Host\\Engine\\engine.so"));
    ASSERT_TRUE(h.valid());
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h.get(), &size));
    EXPECT_EQ(size.QuadPart, 9);
    EXPECT_EQ(read_all(h.get()), "ELF bytes");
  }
  // Once the simulation writes the file, the host copy no longer stands for it.
  {
    Handle h(open(L"C:\\Host\\Engine\\sub\\data.bin", 0, GENERIC_WRITE));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h.get(), "x", 1, &written, nullptr));
  }
  EXPECT_EQ(fs.host_path(L"C:\\Host\\Engine\\sub\\data.bin"), std::nullopt);
  EXPECT_EQ(fs.read_file(L"C:\\Host\\Engine\\sub\\data.bin"), "xore");
  std::ifstream in(host / "sub" / "data.bin");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "more");
  std::filesystem::remove_all(host);
}

TEST_F(FileSystemModel, AnotherProcessHoldsAFileUntilItsScheduledRelease) {
  fs.create_file(L"C:\\Program Files\\ZELT\\zeltvpcleanup.exe", "MZ");
  winsim::ProcessSpec process_desc;
  process_desc.image_path = L"C:\\Windows\\explorer.exe";
  winsim::Process& holder = machine.create_process(process_desc);
  fs.hold_open(holder, L"C:\\Program Files\\ZELT\\zeltvpcleanup.exe", GENERIC_READ, 0, 2000);

  const wchar_t* exe = L"C:\\Program Files\\ZELT\\zeltvpcleanup.exe";
  auto try_open = [&] {
    return Handle(CreateFileW(exe, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr))
        .valid();
  };
  EXPECT_FALSE(try_open());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  Sleep(1999);
  EXPECT_FALSE(try_open());
  Sleep(1);
  EXPECT_TRUE(try_open());

  // A holder that ends (or crashes) releases as well.
  DWORD error = 0;
  HANDLE h = fs.open_as(holder, exe, GENERIC_READ, 0, OPEN_EXISTING, 0, &error);
  ASSERT_NE(h, nullptr) << error;
  EXPECT_FALSE(try_open());
  holder.terminate(1, true);
  EXPECT_TRUE(try_open());
}

TEST_F(FileSystemModel, NetworkAndDevicePathsAreNotOnAnyDisk) {
  struct Case {
    const wchar_t* path;
    DWORD error;
  };
  const Case cases[] = {
      {L"\\\\fileserver\\share\\x.txt", ERROR_BAD_NETPATH},
      {L"\\\\?\\UNC\\fileserver\\share\\x.txt", ERROR_BAD_NETPATH},
      {L"\\\\localhost\\share\\x.txt", ERROR_BAD_NET_NAME},
      {L"\\\\ZELT-PC\\C$\\x.txt", ERROR_BAD_NET_NAME},
      {L"\\\\.\\PhysicalDrive0", ERROR_FILE_NOT_FOUND},
      {L"\\\\?\\C:\\Windows\\..\\x.txt", ERROR_INVALID_NAME},  // \\?\ is taken literally
      {L"C:\\Windows\\bad|name", ERROR_INVALID_NAME},
      {L"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Handle(open(c.path)).valid());
    EXPECT_EQ(GetLastError(), c.error) << testing::PrintToString(std::wstring(c.path));
    EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error) << testing::PrintToString(std::wstring(c.path));
  }
  // \\.\C:\ and \\?\C:\ reach drive C:.
  EXPECT_TRUE(Handle(open(L"\\\\.\\C:\\Windows", FILE_FLAG_BACKUP_SEMANTICS)).valid());
  EXPECT_TRUE(Handle(open(L"\\\\?\\C:\\Windows\\System32", FILE_FLAG_BACKUP_SEMANTICS)).valid());
}

TEST_F(FileSystemModel, RelativePathsFollowTheProcessDirectory) {
  winsim::ProcessSpec process_desc;
  process_desc.current_directory = L"C:\\Windows\\Temp";
  machine.run(process_desc, [] {
    Handle h(CreateFileW(L"rel.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    return h.valid() ? 0u : GetLastError();
  });
  EXPECT_TRUE(fs.exists(L"C:\\Windows\\Temp\\rel.txt"));
}

TEST_F(FileSystemModel, FinalPathFollowsRenamesAndKeepsTheNameOpened) {
  fs.create_file(L"C:\\Old\\file.txt", "x");
  fs.create_hard_link(L"C:\\Other\\second.txt", L"C:\\Old\\file.txt");
  Handle by_second(open(L"C:\\other\\SECOND.txt"));
  ASSERT_TRUE(by_second.valid());
  EXPECT_EQ(final_path(by_second.get()), L"\\\\?\\C:\\Other\\second.txt");
  Handle file(CreateFileW(L"C:\\Old\\file.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file.valid());
  ASSERT_TRUE(MoveFileExW(L"C:\\Old", L"C:\\New", 0)) << GetLastError();
  EXPECT_EQ(final_path(file.get()), L"\\\\?\\C:\\New\\file.txt");
  // With its own name gone, the file is still found under its other one.
  by_second.reset();  // it shares no deletion
  ASSERT_TRUE(DeleteFileW(L"C:\\New\\file.txt"));
  EXPECT_EQ(final_path(file.get()), L"\\\\?\\C:\\Other\\second.txt");
}

TEST_F(FileSystemModel, AWriteFarBeyondTheEndFindsTheDiskFull) {
  Handle h(CreateFileW(L"C:\\big.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  LARGE_INTEGER far{};
  far.QuadPart = 1ll << 40;
  ASSERT_TRUE(SetFilePointerEx(h.get(), far, nullptr, FILE_BEGIN));
  DWORD written = 7;
  EXPECT_FALSE(WriteFile(h.get(), "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(fs.read_file(L"C:\\big.bin"), "");
}

TEST_F(FileSystemModel, DescribesTheTreeAsJson) {
  fs.create_file(L"C:\\Dump\\text.txt", "h\xC3\xA9llo");
  fs.create_file(L"C:\\Dump\\binary.bin", std::string("\xFF\x00\x01", 3), FILE_ATTRIBUTE_HIDDEN);
  fs.create_hard_link(L"C:\\Dump\\again.txt", L"C:\\Dump\\text.txt");
  fs.create_junction(L"C:\\Dump\\j", L"C:\\Windows");
  nlohmann::json tree = fs.to_json();
  const auto& c = tree["drives"]["C:"];
  EXPECT_EQ(c["type"], DRIVE_FIXED);
  const auto& dump = c["root"]["entries"]["Dump"]["entries"];
  EXPECT_EQ(dump["text.txt"]["content"], "h\xC3\xA9llo");
  EXPECT_EQ(dump["text.txt"]["links"], 2);
  EXPECT_EQ(dump["again.txt"]["size"], 6);
  EXPECT_FALSE(dump["binary.bin"].contains("content"));
  EXPECT_EQ(dump["binary.bin"]["size"], 3);
  EXPECT_EQ(dump["binary.bin"]["fnv1a64"].get<std::string>().size(), 16u);
  EXPECT_EQ(dump["binary.bin"]["attributes"], FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(dump["j"]["type"], "junction");
  EXPECT_EQ(dump["j"]["target"], "C:\\Windows");
  EXPECT_TRUE(c["root"]["entries"]["Windows"]["entries"].contains("System32"));
}

}  // namespace
