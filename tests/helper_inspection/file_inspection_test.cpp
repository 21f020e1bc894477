#include <functional>
#include <string>

#include <winsim/filesystem.h>

#include "inspection_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_driver_directory.h"
#include "virtual_printer/inspect_payload_file.h"

namespace virtual_printer {
namespace {

constexpr wchar_t kPackage[] = L"C:\\Program Files\\ZELT\\driver";

class FileInspectionTest : public InspectionTest {
 public:  // for the builders of the case tables
  winsim::FileSystem& fs() { return winsim::file_system(machine()); }
  void package_files() {
    fs().create_file(JoinPath(kPackage, kDriverPackageInf), "inf");
    fs().create_file(JoinPath(kPackage, kDriverPackageCatalog), "cat");
    fs().create_file(JoinPath(kPackage, kDriverPackagePpd), "ppd");
  }
};

TEST_F(FileInspectionTest, DriverDirectoryShapes) {
  struct Case {
    const char* name;
    std::function<void(FileInspectionTest&)> build;
    Inspection expected;
  };
  const Case cases[] = {
      {"absent", [](auto&) {}, Inspection::kAbsent},
      {"target absent too", [](auto& t) { t.fs().remove(kTarget); }, Inspection::kAbsent},
      {"empty", [](auto& t) { t.fs().create_directory(kPackage); }, Inspection::kConforming},
      {"the three files", [](auto& t) { t.package_files(); }, Inspection::kConforming},
      {"the three files in upper case",
       [](auto& t) {
         t.fs().create_file(L"C:\\Program Files\\ZELT\\driver\\ZELTPSDRIVER.INF", "inf");
         t.fs().create_file(L"C:\\Program Files\\ZELT\\driver\\ZELTPSDRIVER.CAT", "cat");
         t.fs().create_file(L"C:\\Program Files\\ZELT\\driver\\ZELTPSDRIVER.PPD", "ppd");
       },
       Inspection::kConforming},
      {"one file only", [](auto& t) { t.fs().create_file(JoinPath(kPackage, kDriverPackageInf), "inf"); },
       Inspection::kMismatch},
      {"a file instead", [](auto& t) { t.fs().create_file(kPackage, "x"); }, Inspection::kMismatch},
      {"a junction to a package elsewhere",
       [](auto& t) {
         t.fs().create_directory(L"C:\\Elsewhere");
         t.fs().create_junction(kPackage, L"C:\\Elsewhere");
       },
       Inspection::kMismatch},
      {"a package file that is a junction",
       [](auto& t) {
         t.package_files();
         t.fs().remove(JoinPath(kPackage, kDriverPackagePpd));
         t.fs().create_directory(L"C:\\Elsewhere");
         t.fs().create_junction(JoinPath(kPackage, kDriverPackagePpd), L"C:\\Elsewhere");
       },
       Inspection::kMismatch},
      {"a package file that is a symbolic link",
       [](auto& t) {
         t.package_files();
         t.fs().remove(JoinPath(kPackage, kDriverPackageCatalog));
         t.fs().create_file(L"C:\\other.cat", "cat");
         t.fs().create_symlink(JoinPath(kPackage, kDriverPackageCatalog), L"C:\\other.cat", false);
       },
       Inspection::kMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    fs().create_directory(kTarget);
    c.build(*this);
    const size_t handles = open_handles();
    EXPECT_EQ(InspectDriverDirectory(kTarget, reporter()), c.expected);
    EXPECT_EQ(lines(), Lines{});
    EXPECT_EQ(open_handles(), handles);
  }
}

TEST_F(FileInspectionTest, PayloadFileShapes) {
  const std::wstring tray = JoinPath(kTarget, kTrayProgram);
  EXPECT_EQ(InspectPayloadFile(tray, reporter()), Inspection::kAbsent);
  fs().create_file(tray, "MZ", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(InspectPayloadFile(tray, reporter()), Inspection::kConforming);
  fs().remove(tray);
  fs().create_file(L"C:\\other.exe", "MZ");
  fs().create_symlink(tray, L"C:\\other.exe", false);
  EXPECT_EQ(InspectPayloadFile(tray, reporter()), Inspection::kMismatch);
  EXPECT_EQ(lines(), Lines{});
}

}  // namespace
}  // namespace virtual_printer
