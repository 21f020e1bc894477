// Runs and text styles (TextStyle, ParagraphStyle, ListStyle).
#include "export.h"

using namespace tarn_engine;

namespace {

template <class R, class Read>
R RunField(const char* function, uint64_t self, Read read) {
  return Call<R>(function,
                 [&](Engine& e, const char* fn) { return static_cast<R>(read(e.node<Run>(fn, self, Cls::Run))); });
}

template <class R, class Read>
R StyleField(const char* function, uint64_t self, Cls cls, Read read) {
  return Call<R>(function,
                 [&](Engine& e, const char* fn) { return static_cast<R>(read(e.node<TextStyle>(fn, self, cls))); });
}

// A bookmark, font or hyperlink reached from a run or style, as a handle of `result`.
template <class Source, class Pick>
uint64_t ObjectOf(const char* function, uint64_t self, Cls cls, Pick pick) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) -> uint64_t {
    const Handle& h = e.handle(fn, self, cls);
    auto [result, object] = pick(e.node<Source>(fn, self, cls));
    if (object == nullptr) return 0;
    return e.give(h.document, result, object);
  });
}

}  // namespace

TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_Run_GetText(uint64_t self) {
  return Call<wchar_t*>(__func__, [&](Engine& e, const char* fn) { return e.give_string(e.node<Run>(fn, self, Cls::Run).text); });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Run_GetTextStyle(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, self, Cls::Run);
    return e.give(h.document, Cls::TextStyle, e.node<Run>(fn, self, Cls::Run).style);
  });
}
// Typed as the binding types it: code 41 internal, anything else external.
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Run_GetHyperlink(uint64_t self) {
  return ObjectOf<Run>(__func__, self, Cls::Run, [](const Run& run) {
    const ModelObject* link = run.hyperlink;
    Cls cls = link != nullptr && link->code == ModelCodeOf(Cls::InternalHyperlink) ? Cls::InternalHyperlink
                                                                                    : Cls::ExternalHyperlink;
    return std::pair<Cls, const ModelObject*>(cls, link);
  });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Run_GetBookmarkStart(uint64_t self) {
  return ObjectOf<Run>(__func__, self, Cls::Run, [](const Run& run) {
    return std::pair<Cls, const ModelObject*>(Cls::Bookmark, run.bookmark_start);
  });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Run_GetBookmarkEnd(uint64_t self) {
  return ObjectOf<Run>(__func__, self, Cls::Run, [](const Run& run) {
    return std::pair<Cls, const ModelObject*>(Cls::Bookmark, run.bookmark_end);
  });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_Run_IsPageNumberField_get(uint64_t self) {
  return RunField<int32_t>(__func__, self, [](const Run& r) { return r.page_number_field; });
}

TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_TextStyle_GetFont(uint64_t self) {
  return ObjectOf<TextStyle>(__func__, self, Cls::TextStyle, [](const TextStyle& style) {
    return std::pair<Cls, const ModelObject*>(Cls::Font, style.font);
  });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_TextStyle_FontSize_get(uint64_t self) {
  return StyleField<double>(__func__, self, Cls::TextStyle, [](const TextStyle& s) { return s.size; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TextStyle_FontWeight_get(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::TextStyle, [](const TextStyle& s) { return s.weight; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TextStyle_Italic_get(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::TextStyle, [](const TextStyle& s) { return s.italic; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TextStyle_SmallCaps_get(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::TextStyle, [](const TextStyle& s) { return s.small_caps; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TextStyle_GetStrikeThrough(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::TextStyle, [](const TextStyle& s) { return s.strikethrough; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TextStyle_UnderlineType_get(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::TextStyle, [](const TextStyle& s) { return s.underline; });
}
// Typed as the binding types it: code 3 text template, 4 paragraph template, else list levels.
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_TextStyle_GetBasedOn(uint64_t self) {
  return ObjectOf<TextStyle>(__func__, self, Cls::TextStyle, [](const TextStyle& style) {
    const ModelObject* base = style.based_on;
    Cls cls = Cls::ListLevels;
    if (base != nullptr && base->code == ModelCodeOf(Cls::TextStyleTemplate)) cls = Cls::TextStyleTemplate;
    if (base != nullptr && base->code == ModelCodeOf(Cls::ParagraphStyleTemplate)) cls = Cls::ParagraphStyleTemplate;
    return std::pair<Cls, const ModelObject*>(cls, base);
  });
}

TARN_EXPORT int32_t TarnFramework_Model_Plumbing_ListStyle_Format_get(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::ListStyle, [](const TextStyle& s) { return s.format; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_ListStyle_StartValue_get(uint64_t self) {
  return StyleField<int32_t>(__func__, self, Cls::ListStyle, [](const TextStyle& s) { return s.start_value; });
}
TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_ListStyle_GetTemplate(uint64_t self) {
  return Call<wchar_t*>(__func__, [&](Engine& e, const char* fn) {
    return e.give_string(e.node<TextStyle>(fn, self, Cls::ListStyle).label_template);
  });
}
