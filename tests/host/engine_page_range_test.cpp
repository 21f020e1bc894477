// TarnFramework_PageRange_SafeParse and the range's members.
#include "engine_fixture.h"

namespace host_test {
namespace {

class EnginePageRange : public EngineTest {
 protected:
  Handle parse(const wchar_t* text) {
    return engine.fn<Handle(const wchar_t*)>("TarnFramework_PageRange_SafeParse")(text);
  }
};

TEST_F(EnginePageRange, TextThatParses) {
  struct Case {
    const wchar_t* text;
    int32_t first;
    std::u16string normal;
    std::vector<int32_t> inside;
    std::vector<int32_t> outside;
  };
  const Case cases[] = {
      {L"2-3", 2, u"2-3", {2, 3}, {1, 4}},
      {L"5", 5, u"5", {5}, {4, 6}},
      {L" 7 , 2 - 3 ", 2, u"7,2-3", {2, 3, 7}, {1, 4, 6, 8}},
      {L"4-", 4, u"4-", {4, 2147483647}, {3}},
      {L"9-,1", 1, u"9-,1", {1, 9, 100}, {2, 8}},
      {L"2147483647", 2147483647, u"2147483647", {2147483647}, {1}},
  };
  auto contains = engine.fn<int32_t(Handle, int32_t)>("TarnFramework_PageRange_ContainsPage__SWIG_1");
  for (const Case& c : cases) {
    Owned range(engine, "PageRange", parse(c.text));
    ASSERT_NE(range, 0u);
    EXPECT_EQ(engine.integer("TarnFramework_PageRange_First_get", range), c.first);
    EXPECT_EQ(engine.text("TarnFramework_PageRange_ToString", range), c.normal);
    for (int32_t page : c.inside) EXPECT_EQ(contains(range, page), 1) << page;
    for (int32_t page : c.outside) EXPECT_EQ(contains(range, page), 0) << page;
  }
}

TEST_F(EnginePageRange, TextThatDoesNotParseGivesNoRange) {
  for (const wchar_t* text : {L"", L"  ", L"0", L"3-1", L"a", L"1,", L",1", L"1,,2", L"1-2-3", L"-2", L"2147483648",
                              L"1 2", L"1.5"}) {
    EXPECT_EQ(parse(text), 0u);
  }
  EXPECT_EQ(parse(nullptr), 0u);
}

}  // namespace
}  // namespace host_test
