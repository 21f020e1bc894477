// zelt-convert's command line.
#include <gtest/gtest.h>

#include "arguments.h"

namespace {

TEST(ConverterArguments, OptionsExistOnlyWhenGiven) {
  std::wstring error;
  auto plain = ParseArguments({L"in.json", L"out.json"}, &error);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->description_path, L"in.json");
  EXPECT_EQ(plain->output_path, L"out.json");
  EXPECT_FALSE(plain->page_range);
  EXPECT_FALSE(plain->target_pagination);
  EXPECT_FALSE(plain->source_pagination);
  EXPECT_FALSE(plain->engine_report);

  auto full = ParseArguments({L"--page-range=", L"in.json", L"--target-pagination=0", L"out.json",
                              L"--source-pagination=-3", L"--engine-report"},
                             &error);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->page_range, L"");  // present, and empty
  EXPECT_EQ(full->target_pagination, 0);
  EXPECT_EQ(full->source_pagination, -3);
  EXPECT_TRUE(full->engine_report);
}

TEST(ConverterArguments, Refused) {
  const std::vector<std::vector<std::wstring>> cases = {
      {},
      {L"in.json"},
      {L"in.json", L"out.json", L"third"},
      {L"in.json", L""},
      {L"in.json", L"out.json", L"--pages=2"},
      {L"in.json", L"out.json", L"--target-pagination=yes"},
      {L"in.json", L"out.json", L"--source-pagination="},
      {L"in.json", L"out.json", L"--source-pagination=-"},
      {L"in.json", L"out.json", L"--target-pagination=99999999999"},
  };
  for (const auto& arguments : cases) {
    std::wstring error;
    EXPECT_FALSE(ParseArguments(arguments, &error)) << arguments.size();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
