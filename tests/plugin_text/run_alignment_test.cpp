// The join of runs and laid-out words on plain lists: which run each piece of laid-out text
// goes to, and what happens to items either side has left over.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/run_alignment.h"

namespace {

// "\n" stands for a line-end word.
std::vector<WordLayout> Words(const std::vector<std::wstring>& texts) {
  std::vector<WordLayout> words;
  for (const std::wstring& text : texts) {
    WordLayout word;
    word.text = text;
    word.lineEnd = text == kLineEndText;
    words.push_back(word);
  }
  return words;
}

struct Piece {
  std::size_t run;
  std::size_t word;
  std::wstring text;
  bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& piece, std::ostream* os) {
  *os << "{run " << piece.run << ", word " << piece.word << ", \"";
  for (wchar_t c : piece.text) *os << (c == L'\n' ? std::string("\\n") : std::string(1, static_cast<char>(c)));
  *os << "\"}";
}

struct AlignCase {
  const char* name;
  std::vector<std::wstring> words;
  std::vector<std::wstring> runs;
  std::vector<Piece> expected;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

const AlignCase kAlignCases[] = {
    {"TwoRunsSplitOneWord", {L"Hello", L"\n"}, {L"Hel", L"lo"}, {{0, 0, L"Hel"}, {1, 0, L"lo"}, {1, 1, L"\n"}}},
    {"LineEndsGoToTheRunCurrentThere",
     {L"one ", L"\n", L"two", L"\n"},
     {L"one ", L"two"},
     {{0, 0, L"one "}, {1, 1, L"\n"}, {1, 2, L"two"}, {1, 3, L"\n"}}},
    {"HyphenTheLayoutAddsStaysInItsWord",
     {L"auto-", L"\n", L"matic", L"\n"},
     {L"automatic"},
     {{0, 0, L"auto-"}, {0, 1, L"\n"}, {0, 2, L"matic"}, {0, 3, L"\n"}}},
    {"CharacterTheLayoutDropsGivesNoText",
     {L"softhyphen", L"\n"},
     {L"soft\u00adhyphen"},
     {{0, 0, L"softhyphen"}, {0, 1, L"\n"}}},
    {"TabIsMatchedAsSpaceAndKeptInThePiece", {L"a\tb"}, {L"a b"}, {{0, 0, L"a\tb"}}},
    {"EmptyRunsAreSkipped", {L"ab"}, {L"", L"a", L"", L"b"}, {{1, 0, L"a"}, {3, 0, L"b"}}},
    {"EmptyWordGetsAnEmptyPieceOfTheCurrentRun",
     {L"ab", L"", L"cd"},
     {L"ab", L"cd"},
     {{0, 0, L"ab"}, {1, 1, L""}, {1, 2, L"cd"}}},
    {"EmptyWordAfterTheRunsTakesNoCharacter",
     {L"ab", L"\n", L"", L"\n"},
     {L"ab"},
     {{0, 0, L"ab"}, {0, 1, L"\n"}, {0, 2, L""}, {0, 3, L"\n"}}},
    {"WordsLeftAfterTheRunsGoToTheLastRun",
     {L"ab", L"cd", L"\n"},
     {L"ab", L""},
     {{0, 0, L"ab"}, {1, 1, L"cd"}, {1, 2, L"\n"}}},
    {"RunsLeftAfterTheWordsGetTheLastWord",
     {L"ab"},
     {L"ab", L"cd", L"ef"},
     {{0, 0, L"ab"}, {1, 0, L""}, {2, 0, L""}}},
    {"RunBegunWhenTheWordsEndGetsNoMore", {L"ab"}, {L"abc", L"de"}, {{0, 0, L"ab"}, {1, 0, L""}}},
    {"NoRunsNoPieces", {L"ab", L"\n"}, {}, {}},
    {"NoWordsNoPieces", {}, {L"ab"}, {}},
};

class AlignRunsAndWordsTest : public testing::TestWithParam<AlignCase> {};

TEST_P(AlignRunsAndWordsTest, GivesEachLaidOutCharacterToOneRun) {
  const AlignCase& c = GetParam();
  const std::vector<RunInfo> runs(c.runs.size());
  std::vector<Piece> pieces;
  for (const RunWord& run_word : AlignRunsAndWords(Words(c.words), runs, c.runs))
    pieces.push_back({run_word.run, run_word.word, run_word.text});
  EXPECT_EQ(pieces, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignRunsAndWordsTest, testing::ValuesIn(kAlignCases),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST(AlignRunsAndWordsTest, PiecesOfPageNumberFieldsAreEmptied) {
  std::vector<RunInfo> runs(3);
  runs[1].pageNumberField = true;
  const std::vector<RunWord> pieces =
      AlignRunsAndWords(Words({L"Page ", L"12", L" of 3"}), runs, {L"Page ", L"12", L" of 3"});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].text, L"Page ");
  EXPECT_EQ(pieces[1].run, 1u);
  EXPECT_EQ(pieces[1].text, L"");
  EXPECT_EQ(pieces[2].text, L" of 3");
}

// Runs laid out as a layout would: split into words at spaces, lines closed by line ends, a few
// characters dropped or added. Whatever the texts, each word's pieces spell the word, in order,
// and runs never go back.
TEST(AlignRunsAndWordsTest, SeededRandomLayoutsGiveEveryWordItsWholeText) {
  std::mt19937 random(77);
  const std::wstring alphabet = L"ab \t";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::wstring> run_texts(std::uniform_int_distribution<std::size_t>(0, 5)(random));
    std::wstring laid_out;
    for (std::wstring& text : run_texts) {
      for (std::size_t i = std::uniform_int_distribution<std::size_t>(0, 6)(random); i > 0; --i)
        text += alphabet[letter(random)];
      for (wchar_t c : text) {
        if (random() % 8 == 0) continue;
        if (random() % 8 == 0) laid_out += L'-';
        laid_out += c;
      }
    }
    std::vector<std::wstring> word_texts;
    std::wstring word;
    for (wchar_t c : laid_out) {
      word += c;
      if (c == L' ' || random() % 6 == 0) {
        word_texts.push_back(word);
        word.clear();
        if (random() % 3 == 0) word_texts.push_back(kLineEndText);
      }
    }
    if (!word.empty()) word_texts.push_back(word);
    if (random() % 4 == 0) word_texts.insert(word_texts.begin() + random() % (word_texts.size() + 1), L"");
    word_texts.push_back(kLineEndText);

    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::vector<RunInfo> runs(run_texts.size());
    const std::vector<RunWord> pieces = AlignRunsAndWords(Words(word_texts), runs, run_texts);
    if (run_texts.empty()) {
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    std::vector<std::wstring> spelled(word_texts.size());
    std::size_t last_word = 0;
    std::size_t last_run = 0;
    for (const RunWord& piece : pieces) {
      ASSERT_LT(piece.word, word_texts.size());
      ASSERT_LT(piece.run, run_texts.size());
      EXPECT_GE(piece.word, last_word);
      EXPECT_GE(piece.run, last_run);
      last_word = piece.word;
      last_run = piece.run;
      spelled[piece.word] += piece.text;
    }
    EXPECT_EQ(spelled, word_texts);
    if (HasFailure()) return;
  }
}

}  // namespace
