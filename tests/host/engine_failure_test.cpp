// Failures: the engine calls the most recently pushed handler of the right kind and lets its
// exception pass through the engine's frames to the caller.
#include "engine_fixture.h"

namespace host_test {
namespace {

constexpr char kGetID[] = "TarnFramework_Model_Plumbing_TarnObject_GetID";
constexpr char kGetTopic[] = "TarnFramework_Model_CoreModel_GetTopic";

std::string WithFailures(const std::string& failures) {
  return R"({"pages": [{}], "topic": [{"type": "section", "id": 3}], "failures": )" + failures + "}";
}

// The failure a call ended with; fails the test when it returned.
template <class Call>
EngineFailure FailureOf(Call call) {
  try {
    call();
  } catch (const EngineFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "the call did not fail";
  return {};
}

class EngineFailures : public EngineTest {};

TEST_F(EngineFailures, InjectedFailureOfTheNthCall) {
  Owned model(engine, "Model_CoreModel", open(WithFailures(R"([{"function": "TarnFramework_Model_CoreModel_GetTopic",
                                                                 "call": 2, "code": "BadDataOpeningFile"}])")));
  Owned first(engine, "Model_Topic", engine.get(kGetTopic, model));
  EngineFailure failure = FailureOf([&] { engine.get(kGetTopic, model); });
  EXPECT_EQ(failure.handler, "tarn1");
  EXPECT_EQ(failure.code, "BadDataOpeningFile");
  EXPECT_FALSE(failure.has_detail);
  Owned third(engine, "Model_Topic", engine.get(kGetTopic, model));
  EXPECT_EQ(engine.call_count(kGetTopic), 3u);
}

TEST_F(EngineFailures, TheHandlerIsChosenByCodeOrByTheDescription) {
  struct Case {
    const char* rule;
    const char* handler;
    const char* code;
    const char* detail;
  };
  const Case cases[] = {
      {R"("code": "UnknownFrameworkError")", "tarn0", "UnknownFrameworkError", nullptr},
      {R"("code": "DocumentMustBeOpen")", "tarn1", "DocumentMustBeOpen", nullptr},
      {R"("code": "ArgumentNull", "detail": "page")", "argument0", "ArgumentNull", "page"},
      {R"("code": "PathTooLong", "handler": "exception", "position": 7)", "exception7", "PathTooLong", nullptr},
      {R"("code": "InvalidParameter", "handler": "argument", "position": 2)", "argument2", "InvalidParameter", nullptr},
      {R"("code": "ReadonlyObject", "handler": "tarn", "position": 4)", "tarn4", "ReadonlyObject", nullptr},
  };
  for (const Case& c : cases) {
    std::string rule = std::string(R"([{"function": "TarnFramework_Model_Plumbing_TarnObject_GetID", )") + c.rule + "}]";
    Owned model(engine, "Model_CoreModel", open(WithFailures(rule)));
    Owned topic(engine, "Model_Topic", engine.get(kGetTopic, model));
    EngineFailure failure = FailureOf([&] { engine.integer(kGetID, topic); });
    EXPECT_EQ(failure.handler, c.handler) << c.rule;
    EXPECT_EQ(failure.code, c.code) << c.rule;
    EXPECT_EQ(failure.has_detail, c.detail != nullptr) << c.rule;
    if (c.detail != nullptr) {
      EXPECT_EQ(failure.detail, c.detail) << c.rule;
    }
    engine.free_document(model_);
    model_ = nullptr;
  }
}

TEST_F(EngineFailures, FileNotFoundCarriesThePath) {
  Owned model(engine, "Model_CoreModel", open(WithFailures(R"([{"function": "TarnFramework_Model_Plumbing_TarnObject_GetID",
                                                                 "code": "FileNotFound", "path": "C:\\a\\\u00e9.pdf"}])")));
  Owned topic(engine, "Model_Topic", engine.get(kGetTopic, model));
  EngineFailure failure = FailureOf([&] { engine.integer(kGetID, topic); });
  EXPECT_EQ(failure.handler, "tarn3");
  EXPECT_EQ(failure.path, u"C:\\a\\\u00e9.pdf");
}

TEST_F(EngineFailures, MisuseFailsThroughTheArgumentHandler) {
  Owned model(engine, "Model_CoreModel", open(WithFailures("[]")));
  Owned topic(engine, "Model_Topic", engine.get(kGetTopic, model));
  const uint32_t misuses = engine.misuse_count();
  struct Case {
    const char* what;
    Handle handle;
    const char* function;
    const char* code;
  };
  for (const Case& c : {Case{"dead handle", 0x40, kGetID, "InvalidParameter"},
                        Case{"wrong class", topic, "TarnFramework_Model_Plumbing_Run_GetText", "InvalidParameter"},
                        Case{"null handle", 0, kGetID, "ArgumentNull"}}) {
    EngineFailure failure = FailureOf([&] { engine.get(c.function, c.handle); });
    EXPECT_EQ(failure.handler, "argument0") << c.what;
    EXPECT_EQ(failure.code, c.code) << c.what;
    EXPECT_NE(failure.detail.find(c.function), std::string::npos) << c.what << ": " << failure.detail;
  }
  EXPECT_EQ(engine.misuse_count(), misuses + 3);
}

TEST_F(EngineFailures, TheModelHandle) {
  auto wrap = engine.fn<Handle(const void*)>("TarnFramework_Model_CoreModel_WrapNativeModel");
  auto attach = engine.fn<int32_t(void*, const void*)>("TarnStandIn_AttachHostDocument");
  model_ = engine.load(WithFailures("[]"));
  ASSERT_NE(model_, nullptr);
  int host_document = 0;
  EXPECT_EQ(FailureOf([&] { wrap(&host_document); }).code, "DocumentMustBeOpen");
  EXPECT_EQ(FailureOf([&] { wrap(nullptr); }).code, "ArgumentNull");
  ASSERT_EQ(attach(model_, &host_document), 1);
  Owned through_host(engine, "Model_CoreModel", wrap(&host_document));
  Owned direct(engine, "Model_CoreModel", wrap(model_));
  Owned topic(engine, "Model_Topic", engine.get(kGetTopic, through_host));
  engine.fn<void(Handle)>("TarnFramework_Model_CoreModel_Close")(through_host);
  EngineFailure closed = FailureOf([&] { engine.get(kGetTopic, through_host); });
  EXPECT_EQ(closed.code, "DontUseCoreModelAfterClose");
  EXPECT_EQ(closed.handler, "tarn1");
  // What was obtained before stays usable, and so does another model handle.
  EXPECT_GT(engine.integer(kGetID, topic), 0);
  Owned again(engine, "Model_Topic", engine.get(kGetTopic, direct));
}

// Handlers that return instead of throwing: the engine's function then returns 0.
int g_returned = 0;
void Returning(const char*) { ++g_returned; }
void ReturningArgument(const char*, const char*) { ++g_returned; }
void ReturningPath(const wchar_t*) { ++g_returned; }
char* Echo(const char* text) { return const_cast<char*>(text); }

TEST_F(EngineFailures, TheMostRecentSetIsCalledAndPoppingRestoresTheOneBelow) {
  Owned model(engine, "Model_CoreModel", open(WithFailures(R"([{"function": "TarnFramework_Model_Plumbing_TarnObject_GetID",
                                                                 "code": "ReadonlyObject"}])")));
  Owned topic(engine, "Model_Topic", engine.get(kGetTopic, model));
  using Code = void (*)(const char*);
  engine.fn<void(char* (*)(const char*))>("PushStringHandler")(Echo);
  engine.fn<void(Code, Code, Code, void (*)(const wchar_t*), Code)>("PushTarnExceptionHandlers")(
      Returning, Returning, Returning, ReturningPath, Returning);
  engine.fn<void(void (*)(const char*, const char*), void (*)(const char*, const char*), void (*)(const char*, const char*))>(
      "PushArgumentExceptionHandlers")(ReturningArgument, ReturningArgument, ReturningArgument);
  EXPECT_EQ(engine.handler_depth(2), 2u);
  g_returned = 0;
  EXPECT_EQ(engine.integer(kGetID, topic), 0);
  EXPECT_EQ(g_returned, 1);
  engine.fn<void()>("PopStringHandler")();
  engine.fn<void()>("PopTarnExceptionHandlers")();
  engine.fn<void()>("PopArgumentExceptionHandlers")();
  EXPECT_EQ(engine.handler_depth(2), 1u);
  EXPECT_EQ(FailureOf([&] { engine.integer(kGetID, topic); }).handler, "tarn1");
}

TEST_F(EngineFailures, FailuresCanBeAddedAndCleared) {
  Owned model(engine, "Model_CoreModel", open(WithFailures("[]")));
  Owned topic(engine, "Model_Topic", engine.get(kGetTopic, model));
  engine.fn<void(const char*, uint32_t, const char*)>("TarnStandIn_FailCall")(kGetID, 0, "UnknownFrameworkError");
  EXPECT_EQ(FailureOf([&] { engine.integer(kGetID, topic); }).handler, "tarn0");
  EXPECT_EQ(FailureOf([&] { engine.integer(kGetID, topic); }).handler, "tarn0");
  engine.fn<void()>("TarnStandIn_ClearFailures")();
  EXPECT_GT(engine.integer(kGetID, topic), 0);
  EXPECT_EQ(engine.call_count(kGetID), 3u);
  engine.fn<void()>("TarnStandIn_ResetCounters")();
  EXPECT_EQ(engine.call_count(kGetID), 0u);
}

TEST(EngineWithoutHandlers, AFailureWithNoHandlerEndsTheProcess) {
  Engine engine;
  void* document = engine.load(WithFailures(R"([{"function": "TarnFramework_Model_CoreModel_WrapNativeModel",
                                                 "code": "BadDataOpeningFile"}])"));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(engine.handler_depth(2), 0u);
  auto wrap = engine.fn<Handle(void*)>("TarnFramework_Model_CoreModel_WrapNativeModel");
  EXPECT_DEATH(wrap(document), "BadDataOpeningFile with no handler");
  engine.free_document(document);
}

}  // namespace
}  // namespace host_test
