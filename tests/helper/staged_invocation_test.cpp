// The staged invocation record, validated directly.
#include <gtest/gtest.h>

#include "helper_fixture.h"
#include "staged_invocation.h"

namespace {

using virtual_printer::HelperMode;
using virtual_printer::StagedInvocation;
using virtual_printer::ValidateStagedInvocation;

class StagedInvocationTest : public HelperFixture {
 protected:
  // Validates as the helper process would and answers the failures it reported.
  std::vector<std::wstring> Validate(HelperMode mode, const std::wstring& target, StagedInvocation& invocation,
                                     bool& accepted) {
    std::vector<std::wstring> failures;
    machine.run(DefaultSpec(), [&] {
      accepted = ValidateStagedInvocation(
          mode, kInstallDirectory, target,
          [&](std::wstring_view step, DWORD error) { failures.push_back(std::wstring(step) + L"=" + std::to_wstring(error)); },
          [](std::wstring_view) {}, invocation);
      return DWORD{0};
    });
    return failures;
  }
};

TEST_F(StagedInvocationTest, OnlyModes1To12AreValidated) {
  for (uint32_t value : {0u, 13u, 99u}) {
    StagedInvocation invocation;
    bool accepted = true;
    EXPECT_EQ(Validate(static_cast<HelperMode>(value), kInstallDirectory, invocation, accepted),
              std::vector<std::wstring>{L"ValidatePackageStagedInvocationMode=87"})
        << value;
    EXPECT_FALSE(accepted);
    EXPECT_EQ(invocation.valid, 0u);
  }
}

TEST_F(StagedInvocationTest, SuccessFillsTheRecordWithTheNormalisedTarget) {
  fs.create_directory(L"C:\\Program Files\\ZELT\\Data");
  StagedInvocation invocation;
  bool accepted = false;
  EXPECT_TRUE(Validate(HelperMode::VirtualPrinterOnly, L"C:/Program Files/ZELT/Data/", invocation, accepted).empty());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(invocation.valid, 1u);
  EXPECT_EQ(invocation.validated_target_path, L"C:\\Program Files\\ZELT\\Data");
  EXPECT_EQ(invocation.program_directory.path, kInstallDirectory);
  EXPECT_EQ(invocation.program_directory.handles.size(), 3u);
  EXPECT_EQ(invocation.target_directory.handles.size(), 4u);
}

TEST_F(StagedInvocationTest, FailureLeavesNoValidatedTarget) {
  StagedInvocation invocation;
  invocation.validated_target_path = L"stale";
  invocation.valid = 1;
  bool accepted = true;
  EXPECT_EQ(Validate(HelperMode::VirtualPrinterOnly, L"C:\\Program Files\\Missing", invocation, accepted),
            std::vector<std::wstring>{L"OpenPackageDirectoryPath=2"});
  EXPECT_FALSE(accepted);
  EXPECT_EQ(invocation.valid, 0u);
  EXPECT_TRUE(invocation.validated_target_path.empty());
}

}  // namespace
