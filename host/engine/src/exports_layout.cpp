// The model handle and the layout: pages, layout objects, chunk paragraphs.
#include "export.h"

using namespace tarn_engine;

namespace {

constexpr char kArgumentNullCode[] = "ArgumentNull";
constexpr char kDocumentMustBeOpenCode[] = "DocumentMustBeOpen";
constexpr char kCoreModelClosedCode[] = "DontUseCoreModelAfterClose";

Failure CodeFailure(const char* code) { return Failure{code, std::nullopt, {}, DefaultHandlerFor(code, false)}; }

// The document behind an open model handle.
const Document& OpenModel(Engine& e, const char* fn, uint64_t self) {
  const Handle& h = e.handle(fn, self, Cls::CoreModel);
  if (static_cast<const CoreModelState*>(h.node)->closed) throw CodeFailure(kCoreModelClosedCode);
  return *h.document;
}

const std::shared_ptr<const Document>& DocumentOf(Engine& e, const char* fn, uint64_t self) {
  return e.handle(fn, self, Cls::CoreModel).document;
}

}  // namespace

TARN_EXPORT uint64_t TarnFramework_Model_CoreModel_WrapNativeModel(void* native_model) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char*) {
    if (native_model == nullptr) throw CodeFailure(kArgumentNullCode);
    std::shared_ptr<const Document> document = e.find_model(native_model);
    if (!document) throw CodeFailure(kDocumentMustBeOpenCode);
    return e.give_value(document, std::make_unique<CoreModelState>());
  });
}

TARN_EXPORT void TarnFramework_Model_CoreModel_Close(uint64_t self) {
  Call<void>(__func__, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, self, Cls::CoreModel);
    static_cast<CoreModelState*>(h.own.get())->closed = true;
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_CoreModel_GetDefaultSection(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Document& document = OpenModel(e, fn, self);
    return e.give(DocumentOf(e, fn, self), Cls::Section, document.default_section);
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_CoreModel_GetLayout(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) -> uint64_t {
    const Document& document = OpenModel(e, fn, self);
    if (!document.has_layout) return 0;
    return e.give(DocumentOf(e, fn, self), Cls::LayoutDocument, &document.layout_pages);
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_CoreModel_GetTopic(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Document& document = OpenModel(e, fn, self);
    return e.give(DocumentOf(e, fn, self), Cls::Topic, document.topic);
  });
}

TARN_EXPORT int32_t TarnFramework_Model_CoreModel_GetPageWasAutoRotated(uint64_t self, uint32_t page) {
  return Call<int32_t>(__func__, [&](Engine& e, const char* fn) {
    const Document& document = OpenModel(e, fn, self);
    if (page < 1 || page > document.pages.size()) return 0;
    return document.pages[page - 1].auto_rotated;
  });
}

// The layout document's handle shows the collection of top-level layout objects.
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutDocument_GetLayoutObjects(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    return e.give_collection(e.node<Collection>(fn, self, Cls::LayoutDocument));
  });
}

TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutDocument_Count_get(uint64_t self) {
  return Call<int32_t>(__func__, [&](Engine& e, const char* fn) {
    return e.handle(fn, self, Cls::LayoutDocument).document->layout_count;
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutDocument_FindLayoutObject(uint64_t self, uint32_t id) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) -> uint64_t {
    const Handle& h = e.handle(fn, self, Cls::LayoutDocument);
    auto it = h.document->layout_by_id.find(static_cast<int32_t>(id));
    if (it == h.document->layout_by_id.end()) return 0;
    return GiveEntry(e, h.document, it->second);
  });
}

TARN_EXPORT uint32_t TarnFramework_Model_Layout_LayoutObjectsCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::LayoutObjectsCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutObjectsCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::LayoutObjectsCollection);
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutObject_GetBounds(uint64_t self) {
  return LayoutBoundsOf(__func__, self, Cls::LayoutObject);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutObject_GetID(uint64_t self) {
  return LayoutIdOf(__func__, self, Cls::LayoutObject);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutObject_GetPageNumber(uint64_t self) {
  return LayoutPageNumberOf(__func__, self, Cls::LayoutObject);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutObject_GetRef(uint64_t self) {
  return LayoutRefOf(__func__, self, Cls::LayoutObject);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutObject_GetSize(uint64_t self) {
  return LayoutSizeOf(__func__, self, Cls::LayoutObject);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutObject_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutObject);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutObject_GetObjectType(uint64_t self) {
  return Call<int32_t>(__func__, [&](Engine& e, const char* fn) {
    return e.node<LayoutObject>(fn, self, Cls::LayoutObject).code;
  });
}

TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutPage_GetID(uint64_t self) {
  return LayoutIdOf(__func__, self, Cls::LayoutPage);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutPage_GetPageNumber(uint64_t self) {
  return LayoutPageNumberOf(__func__, self, Cls::LayoutPage);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutPage_GetRef(uint64_t self) {
  return LayoutRefOf(__func__, self, Cls::LayoutPage);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutPage_GetSize(uint64_t self) {
  return LayoutSizeOf(__func__, self, Cls::LayoutPage);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutPage_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutPage);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutPage_GetLayoutObjects(uint64_t self) {
  return LayoutChildrenOf(__func__, self, Cls::LayoutPage);
}

TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutImage_GetID(uint64_t self) {
  return LayoutIdOf(__func__, self, Cls::LayoutImage);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutImage_GetRef(uint64_t self) {
  return LayoutRefOf(__func__, self, Cls::LayoutImage);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutImage_GetSize(uint64_t self) {
  return LayoutSizeOf(__func__, self, Cls::LayoutImage);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutImage_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutImage);
}

TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutGraphic_GetID(uint64_t self) {
  return LayoutIdOf(__func__, self, Cls::LayoutGraphic);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutGraphic_GetRef(uint64_t self) {
  return LayoutRefOf(__func__, self, Cls::LayoutGraphic);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutGraphic_GetSize(uint64_t self) {
  return LayoutSizeOf(__func__, self, Cls::LayoutGraphic);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutGraphic_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutGraphic);
}

TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutGroup_GetID(uint64_t self) { return LayoutIdOf(__func__, self, Cls::LayoutGroup); }
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutGroup_GetRef(uint64_t self) { return LayoutRefOf(__func__, self, Cls::LayoutGroup); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutGroup_GetSize(uint64_t self) { return LayoutSizeOf(__func__, self, Cls::LayoutGroup); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutGroup_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutGroup);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutGroup_GetLayoutObjects(uint64_t self) {
  return LayoutChildrenOf(__func__, self, Cls::LayoutGroup);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutTable_GetID(uint64_t self) { return LayoutIdOf(__func__, self, Cls::LayoutTable); }
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutTable_GetRef(uint64_t self) { return LayoutRefOf(__func__, self, Cls::LayoutTable); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutTable_GetSize(uint64_t self) { return LayoutSizeOf(__func__, self, Cls::LayoutTable); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutTable_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutTable);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutTable_GetLayoutObjects(uint64_t self) {
  return LayoutChildrenOf(__func__, self, Cls::LayoutTable);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutTextBox_GetID(uint64_t self) { return LayoutIdOf(__func__, self, Cls::LayoutTextBox); }
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutTextBox_GetRef(uint64_t self) { return LayoutRefOf(__func__, self, Cls::LayoutTextBox); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutTextBox_GetSize(uint64_t self) { return LayoutSizeOf(__func__, self, Cls::LayoutTextBox); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutTextBox_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutTextBox);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutTextBox_GetLayoutObjects(uint64_t self) {
  return LayoutChildrenOf(__func__, self, Cls::LayoutTextBox);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutParagraph_GetID(uint64_t self) { return LayoutIdOf(__func__, self, Cls::LayoutParagraph); }
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutParagraph_GetRef(uint64_t self) { return LayoutRefOf(__func__, self, Cls::LayoutParagraph); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraph_GetSize(uint64_t self) { return LayoutSizeOf(__func__, self, Cls::LayoutParagraph); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraph_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutParagraph);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraph_GetLayoutObjects(uint64_t self) {
  return LayoutChildrenOf(__func__, self, Cls::LayoutParagraph);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutParagraphLine_GetID(uint64_t self) { return LayoutIdOf(__func__, self, Cls::LayoutParagraphLine); }
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutParagraphLine_GetRef(uint64_t self) { return LayoutRefOf(__func__, self, Cls::LayoutParagraphLine); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphLine_GetSize(uint64_t self) { return LayoutSizeOf(__func__, self, Cls::LayoutParagraphLine); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphLine_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutParagraphLine);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphLine_GetLayoutObjects(uint64_t self) {
  return LayoutChildrenOf(__func__, self, Cls::LayoutParagraphLine);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphWord_GetBounds(uint64_t self) {
  return LayoutBoundsOf(__func__, self, Cls::LayoutParagraphWord);
}
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutParagraphWord_GetID(uint64_t self) { return LayoutIdOf(__func__, self, Cls::LayoutParagraphWord); }
TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutParagraphWord_GetRef(uint64_t self) { return LayoutRefOf(__func__, self, Cls::LayoutParagraphWord); }
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphWord_GetSize(uint64_t self) {
  return LayoutSizeOf(__func__, self, Cls::LayoutParagraphWord);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphWord_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutParagraphWord);
}
TARN_EXPORT wchar_t* TarnFramework_Model_Layout_LayoutParagraphWord_GetText(uint64_t self) {
  return LayoutTextOf(__func__, self, Cls::LayoutParagraphWord);
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphListItem_GetBounds(uint64_t self) {
  return LayoutBoundsOf(__func__, self, Cls::LayoutParagraphListItem);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphListItem_GetSize(uint64_t self) {
  return LayoutSizeOf(__func__, self, Cls::LayoutParagraphListItem);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutParagraphListItem_GetTransform(uint64_t self) {
  return LayoutTransformOf(__func__, self, Cls::LayoutParagraphListItem);
}
TARN_EXPORT wchar_t* TarnFramework_Model_Layout_LayoutParagraphListItem_GetText(uint64_t self) {
  return LayoutTextOf(__func__, self, Cls::LayoutParagraphListItem);
}
