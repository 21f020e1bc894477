// The character diff against a quadratic longest-common-subsequence reference: the script is
// as short as the reference's and turns the first text into the second.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/text_diff.h"

namespace {

std::size_t ReferenceDistance(const std::wstring& a, const std::wstring& b) {
  std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
  return a.size() + b.size() - 2 * lcs[a.size()][b.size()];
}

// Checks that the edits, in ascending positions, keep exactly the characters of a that spell b
// once the inserted characters are put at their positions.
void ExpectScriptTurns(const std::wstring& a, const std::wstring& b, const std::vector<DiffOperation>& edits) {
  std::vector<bool> deleted(a.size(), false);
  std::vector<std::size_t> inserts_before(a.size() + 1, 0);
  std::size_t last_position = 0;
  for (const DiffOperation& edit : edits) {
    ASSERT_GE(edit.position, last_position) << "edits out of order";
    last_position = edit.position;
    if (edit.kind == DiffKind::Delete) {
      ASSERT_LT(edit.position, a.size());
      ASSERT_FALSE(deleted[edit.position]) << "character deleted twice";
      deleted[edit.position] = true;
    } else {
      ASSERT_LE(edit.position, a.size());
      ++inserts_before[edit.position];
    }
  }
  std::size_t j = 0;
  for (std::size_t i = 0; i <= a.size(); ++i) {
    j += inserts_before[i];
    if (i == a.size() || deleted[i]) continue;
    ASSERT_LT(j, b.size()) << "kept character " << i << " has nothing left to match";
    ASSERT_EQ(a[i], b[j]) << "kept character " << i << " does not match";
    ++j;
  }
  EXPECT_EQ(j, b.size());
}

void ExpectShortestScript(const std::wstring& a, const std::wstring& b) {
  const std::vector<DiffOperation> edits = DiffTexts(a, b);
  EXPECT_EQ(edits.size(), ReferenceDistance(a, b));
  ExpectScriptTurns(a, b, edits);
}

struct DiffCase {
  const char* name;
  const wchar_t* a;
  const wchar_t* b;
};

const DiffCase kDiffCases[] = {
    {"BothEmpty", L"", L""},
    {"FirstEmpty", L"", L"xyz"},
    {"SecondEmpty", L"xyz", L""},
    {"Equal", L"same text", L"same text"},
    {"AllDifferent", L"abc", L"xyz"},
    {"Prefix", L"Hello", L"Hello world"},
    {"Suffix", L"world", L"Hello world"},
    {"SmallCapsUpperCased", L"SMALL Caps", L"small Caps"},
    {"LineFeedsTheLayoutAdds", L"one two\nthree\n", L"one two three"},
    {"TabsAndHyphens", L"auto-\nmatic text\n", L"automatic\ttext"},
    {"OneCharacterEachWay", L"ab", L"ba"},
    {"RepeatedCharacters", L"aaaa", L"aa"},
};

class DiffTextsTest : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffTextsTest, ShortestScriptTurnsFirstIntoSecond) {
  ExpectShortestScript(GetParam().a, GetParam().b);
  ExpectShortestScript(GetParam().b, GetParam().a);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DiffTextsTest, testing::ValuesIn(kDiffCases),
                         [](const testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

TEST(DiffTextsTest, EditsOfOneEmptyTextAreOnePerCharacter) {
  const std::vector<DiffOperation> inserts = DiffTexts(L"", L"abc");
  ASSERT_EQ(inserts.size(), 3u);
  for (const DiffOperation& edit : inserts) {
    EXPECT_EQ(edit.kind, DiffKind::Insert);
    EXPECT_EQ(edit.position, 0u);
  }
  const std::vector<DiffOperation> deletes = DiffTexts(L"abc", L"");
  ASSERT_EQ(deletes.size(), 3u);
  for (std::size_t i = 0; i < deletes.size(); ++i) {
    EXPECT_EQ(deletes[i].kind, DiffKind::Delete);
    EXPECT_EQ(deletes[i].position, i);
  }
}

TEST(DiffTextsTest, SeededRandomPairsOverSmallAlphabet) {
  std::mt19937 random(20261212);
  const std::wstring alphabet = L"ab \n";
  for (int round = 0; round < 2000; ++round) {
    std::uniform_int_distribution<std::size_t> length(0, round < 1000 ? 8 : 40);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::wstring a;
    std::wstring b;
    for (std::size_t i = length(random); i > 0; --i) a += alphabet[letter(random)];
    for (std::size_t i = length(random); i > 0; --i) b += alphabet[letter(random)];
    SCOPED_TRACE(testing::Message() << "round " << round);
    ExpectShortestScript(a, b);
    if (HasFailure()) return;
  }
}

// Texts like a model's and a layout's: long, and apart by a few edits.
TEST(DiffTextsTest, SeededRandomNearPairs) {
  std::mt19937 random(1212);
  const std::wstring alphabet = L"abc \n\t";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  for (int round = 0; round < 300; ++round) {
    std::wstring a;
    for (std::size_t i = std::uniform_int_distribution<std::size_t>(0, 200)(random); i > 0; --i)
      a += alphabet[letter(random)];
    std::wstring b = a;
    for (int edit = std::uniform_int_distribution<int>(0, 6)(random); edit > 0; --edit) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, b.size())(random);
      if (at < b.size() && random() % 2 == 0)
        b.erase(at, 1);
      else
        b.insert(at, 1, alphabet[letter(random)]);
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    ExpectShortestScript(a, b);
    if (HasFailure()) return;
  }
}

}  // namespace
