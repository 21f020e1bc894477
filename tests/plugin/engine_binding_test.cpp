// The engine binding against the engine stand-in: loading from the support directory, name
// lookups, handler registration, and the wrappers' factories, getters and releases.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <typeinfo>

#include "framework/error_handlers.h"
#include "framework/exceptions.h"
#include "framework/model.h"
#include "plugin_machine.h"

namespace plugin_test {
namespace {

using namespace TarnFramework;
using namespace TarnFramework::Model;

constexpr char kMissingEngine[] =
    "Could not load TarnFrameworkNative.dll, use TarnFramework::Platform::Platform::Initialize(path) to specify "
    "the path to the TarnFramework dlls";

std::string RuntimeErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<nothing thrown>";
}

std::wstring CurrentDirectory() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
  return std::wstring(buffer, length);
}

class EngineLoadingTest : public PluginMachine {
 protected:
  void ExpectHandlerDepth(uint32_t depth) {
    for (int stack = 0; stack < 4; ++stack) EXPECT_EQ(Engine::Get().handler_depth(stack), depth) << stack;
  }
};

TEST_F(EngineLoadingTest, AMissingEngineFailsEveryLookupUntilItCanBeLoaded) {
  RunHost([&] {
    LoadNativeLibraryFromSupportDirectory();
    EXPECT_EQ(CurrentDirectory(), kHostCurrentDirectory);
    EXPECT_EQ(GetNativeLibrary(), nullptr);
    EXPECT_EQ(RuntimeErrorOf([] { GetNativeFunction("SWIG_DeleteWBuffer"); }), kMissingEngine);
    EXPECT_EQ(RuntimeErrorOf([] { RegisterHandlers(); }), kMissingEngine);

    // Nothing was cached: once the engine is there, the next request loads it.
    InstallEngine();
    LoadNativeLibraryFromSupportDirectory();
    EXPECT_NE(GetNativeFunction("SWIG_DeleteWBuffer"), nullptr);
    EXPECT_NE(GetNativeLibrary(), nullptr);
    EXPECT_EQ(CurrentDirectory(), kHostCurrentDirectory);
  });
}

TEST_F(EngineLoadingTest, TheSupportDirectoryIsCurrentOnlyForTheLoad) {
  InstallEngine();
  size_t loads = 0;
  size_t directory_switches = 0;
  RunHost([&] {
    LoadNativeLibraryFromSupportDirectory();
    EXPECT_NE(GetNativeLibrary(), nullptr);
    EXPECT_EQ(CurrentDirectory(), kHostCurrentDirectory);
    // A second export switches directories around the cached module only.
    LoadNativeLibraryFromSupportDirectory();
    EXPECT_EQ(CurrentDirectory(), kHostCurrentDirectory);
    loads = machine_.trace().count("LoadLibraryW") + machine_.trace().count("LoadLibraryExW");
    directory_switches = machine_.trace().count("SetCurrentDirectoryW");
  });
  EXPECT_EQ(loads, 1u);
  EXPECT_EQ(directory_switches, 4u);
}

TEST_F(EngineLoadingTest, InTheSupportDirectoryTheFirstEngineCallLoads) {
  InstallEngine();
  RunHost(
      [&] {
        LoadNativeLibraryFromSupportDirectory();
        EXPECT_EQ(machine_.trace().count("LoadLibraryW"), 0u);
        EXPECT_NE(GetNativeFunction("SWIG_DeleteWBuffer"), nullptr);
        EXPECT_EQ(machine_.trace().count("LoadLibraryW"), 1u);
      },
      kSupportDirectory);
}

TEST_F(EngineLoadingTest, AFunctionTheEngineDoesNotExportIsNamed) {
  InstallEngine();
  RunHost([&] {
    LoadNativeLibraryFromSupportDirectory();
    EXPECT_EQ(RuntimeErrorOf([] { GetNativeFunction("TarnFramework_Model_Plumbing_Run_GetSparkle"); }),
              "GetProcAddress failed for TarnFramework_Model_Plumbing_Run_GetSparkle");
  });
}

TEST_F(EngineLoadingTest, HandlersPushedAtLoadAreTakenOverAndEveryRegistrationIsPopped) {
  InstallEngine();
  RunHost([&] {
    LoadNativeLibraryFromSupportDirectory();
    ExpectHandlerDepth(1);
    RegisterHandlers();  // takes over the load's set
    ExpectHandlerDepth(1);
    UnregisterHandlers();
    ExpectHandlerDepth(0);
    RegisterHandlers();
    ExpectHandlerDepth(1);
    UnregisterHandlers();
    ExpectHandlerDepth(0);
    // A set still held from the load is popped when the plug-in goes away.
    FreeNativeLibrary();
    ExpectHandlerDepth(0);
    LoadNativeLibraryFromSupportDirectory();
    ExpectHandlerDepth(1);
  });
  ExpectHandlerDepth(0);
}

// Wrappers over a loaded document; every run ends with no engine handle left live.
class WrapperTest : public PluginMachine {
 protected:
  WrapperTest() { InstallEngine(); }

  void RunWithModel(const std::string& description, const std::function<void(CoreModel&)>& body) {
    Document document(description);
    RunHost([&] {
      LoadNativeLibraryFromSupportDirectory();
      Engine::Get().reset_counters();
      {
        auto model = CoreModel::WrapNativeModel(&document.host());
        ASSERT_NE(model, nullptr);
        body(*model);
      }
      EXPECT_EQ(Engine::Get().live_handles(), 0u) << Engine::Get().describe_live_handles();
      EXPECT_EQ(Engine::Get().misuse_count(), 0u) << Engine::Get().last_misuse();
    });
  }
};

TEST_F(WrapperTest, LayoutFactoryWrapsUnknownCodesAsPlainLayoutObjects) {
  RunWithModel(R"({"pages": [{}, {"objectType": 11, "id": 50, "size": [300, 400]}]})", [](CoreModel& model) {
    auto layout = model.GetLayout();
    ASSERT_NE(layout, nullptr);
    auto object = layout->FindLayoutObject(50);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(typeid(*object), typeid(Layout::LayoutObject));
    EXPECT_EQ(object->GetObjectType(), 11);
    auto bounds = object->GetBounds();
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->getWidth(), 300);
    EXPECT_EQ(bounds->getHeight(), 400);

    auto pages = layout->GetLayoutObjects();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(typeid(*pages[0]), typeid(Layout::LayoutPage));
    EXPECT_EQ(layout->FindLayoutObject(999), nullptr);
  });
}

TEST_F(WrapperTest, ListItemsAnswerIdAndRefThroughTheWordFunctions) {
  RunWithModel(R"({"pages": [{}], "topic": [{"type": "section", "objects": [
      {"type": "paragraph", "id": 7, "runs": [{"text": "Item"}],
       "layout": {"bounds": [10, 10, 100, 12], "lines": [{"bounds": [10, 10, 100, 12], "words": [
         {"text": "1.", "listItem": true, "id": 70, "bounds": [10, 10, 8, 12]},
         {"text": "Item", "id": 71, "bounds": [20, 10, 30, 12]}]}]}}]}]})",
               [](CoreModel& model) {
                 auto item = model.GetLayout()->FindLayoutObject(70);
                 ASSERT_NE(item, nullptr);
                 ASSERT_EQ(typeid(*item), typeid(Layout::LayoutParagraphListItem));
                 EXPECT_EQ(item->GetID(), 70);
                 EXPECT_EQ(item->GetRef(), 7);
                 EXPECT_EQ(item->GetBounds()->getLeft(), 10);
                 EXPECT_EQ(static_cast<Layout::LayoutParagraphWord&>(*item).GetText(), L"1.");
                 const Engine& engine = Engine::Get();
                 EXPECT_EQ(engine.call_count("TarnFramework_Model_Layout_LayoutParagraphWord_GetID"), 1u);
                 EXPECT_EQ(engine.call_count("TarnFramework_Model_Layout_LayoutParagraphWord_GetRef"), 1u);
                 EXPECT_EQ(engine.call_count("TarnFramework_Model_Layout_LayoutParagraphListItem_GetBounds"), 1u);
                 EXPECT_EQ(engine.call_count("TarnFramework_Model_Layout_LayoutParagraphListItem_GetText"), 1u);

                 auto word = model.GetLayout()->FindLayoutObject(71);
                 ASSERT_EQ(typeid(*word), typeid(Layout::LayoutParagraphWord));
               });
}

TEST_F(WrapperTest, EachWrapperReleasesItsHandleOnceAndOnlyWhenItOwnsIt) {
  RunWithModel(R"({"pages": [{}], "topic": [{"type": "section", "id": 3}]})", [](CoreModel& model) {
    const Engine& engine = Engine::Get();
    const uint32_t before = engine.live_handles();
    {
      auto topic = model.GetTopic();
      auto section = topic->GetTarnObjects().at(0);
      EXPECT_EQ(typeid(*section), typeid(Plumbing::Section));
      EXPECT_EQ(engine.live_handles(), before + 2);
    }
    EXPECT_EQ(engine.live_handles(), before);
    EXPECT_EQ(engine.call_count("delete_TarnFramework_Model_Topic"), 1u);
    EXPECT_EQ(engine.call_count("delete_TarnFramework_Model_Plumbing_Section"), 1u);
    EXPECT_EQ(engine.call_count("delete_TarnFramework_Model_Plumbing_TarnCollection"), 0u);

    // A borrowed handle is left to its owner.
    auto owned = model.GetTopic();
    {
      Topic borrowed;
      borrowed.SetHandle(owned->GetHandle(), 0);
    }
    EXPECT_EQ(engine.call_count("delete_TarnFramework_Model_Topic"), 1u);
    EXPECT_EQ(owned->GetTarnObjects().size(), 1u);
  });
}

TEST_F(WrapperTest, AZeroHandleIsRefused) {
  Plumbing::Section section;
  try {
    section.SetHandle(0, 1);
    FAIL() << "nothing thrown";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "HANDLE cannot be null");
  }
}

TEST_F(WrapperTest, ACollectionKeepsEmptyElementsInPlace) {
  RunWithModel(R"({"pages": [{}], "topic": [{"type": "section", "objects": [
      {"type": "paragraph", "runs": []}, null, {"type": "table", "rows": []}]}]})",
               [](CoreModel& model) {
                 auto objects = model.GetTopic()->GetTarnObjects().at(0);
                 auto children = static_cast<Plumbing::Section&>(*objects).GetTarnObjects();
                 ASSERT_EQ(children.size(), 3u);
                 EXPECT_EQ(typeid(*children[0]), typeid(Plumbing::Paragraph));
                 EXPECT_EQ(children[1], nullptr);
                 EXPECT_EQ(typeid(*children[2]), typeid(Plumbing::Table));
               });
}

TEST_F(WrapperTest, EngineFailuresSurfaceAsTheMappedExceptions) {
  RunWithModel(R"({"pages": [{}]})", [](CoreModel& model) {
    Engine::Get().fail_call("TarnFramework_Model_CoreModel_GetTopic", 1, "FileHasCopyProtection");
    EXPECT_THROW(model.GetTopic(), PasswordRequiredException);
    EXPECT_NE(model.GetTopic(), nullptr);

    // A closed model refuses further use; the wrapper closes it only once.
    model.Close();
    try {
      model.GetLayout();
      FAIL() << "nothing thrown";
    } catch (const InvalidOperationException& e) {
      EXPECT_STREQ(e.what(), "The CoreModel has been closed and can no longer be used.");
    }
  });
}

TEST_F(WrapperTest, PageRangesParseOrGiveNothing) {
  RunWithModel(R"({"pages": [{}]})", [](CoreModel&) {
    auto range = PageRange::SafeParse(L"2-3, 7");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->First_get(), 2);
    EXPECT_TRUE(range->ContainsPage(3));
    EXPECT_FALSE(range->ContainsPage(4));
    EXPECT_EQ(range->ToString(), L"2-3,7");
    EXPECT_EQ(PageRange::SafeParse(L"three"), nullptr);
    EXPECT_EQ(Engine::Get().fn<uint32_t()>("TarnStandIn_LiveStringCount")(), 0u);
  });
}

}  // namespace
}  // namespace plugin_test
