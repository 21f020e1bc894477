#include "export.h"

namespace tarn_engine {

uint64_t GiveEntry(Engine& engine, const std::shared_ptr<const Document>& document, const Node* node) {
  if (node == nullptr) return 0;
  // Entries get the class the binding's factories will wrap them in, by the code they report.
  if (auto layout = dynamic_cast<const LayoutObject*>(node)) {
    return engine.give(document, LayoutClassForCode(layout->code), node);
  }
  if (auto model = dynamic_cast<const ModelObject*>(node)) {
    return engine.give(document, ModelClassForCode(model->code), node);
  }
  return engine.give(document, node->cls, node);
}

uint64_t GiveRect(Engine& engine, const std::shared_ptr<const Document>& document, const std::optional<Rect>& rect) {
  if (!rect) return 0;
  auto value = std::make_unique<RectValue>();
  value->rect = *rect;
  return engine.give_value(document, std::move(value));
}

int32_t LayoutIdOf(const char* function, uint64_t self, Cls cls) {
  return Call<int32_t>(function, [&](Engine& e, const char* fn) { return e.node<LayoutObject>(fn, self, cls).id; });
}

int32_t LayoutRefOf(const char* function, uint64_t self, Cls cls) {
  return Call<int32_t>(function, [&](Engine& e, const char* fn) { return e.node<LayoutObject>(fn, self, cls).ref; });
}

int32_t LayoutPageNumberOf(const char* function, uint64_t self, Cls cls) {
  return Call<int32_t>(function,
                       [&](Engine& e, const char* fn) { return e.node<LayoutObject>(fn, self, cls).page_number; });
}

uint64_t LayoutBoundsOf(const char* function, uint64_t self, Cls cls) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, self, cls);
    return GiveRect(e, h.document, e.node<LayoutObject>(fn, self, cls).bounds);
  });
}

uint64_t LayoutSizeOf(const char* function, uint64_t self, Cls cls) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) -> uint64_t {
    const Handle& h = e.handle(fn, self, cls);
    const LayoutObject& object = e.node<LayoutObject>(fn, self, cls);
    if (!object.size) return 0;
    auto value = std::make_unique<SizeValue>();
    value->size = *object.size;
    return e.give_value(h.document, std::move(value));
  });
}

uint64_t LayoutTransformOf(const char* function, uint64_t self, Cls cls) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) -> uint64_t {
    const Handle& h = e.handle(fn, self, cls);
    const LayoutObject& object = e.node<LayoutObject>(fn, self, cls);
    if (!object.transform) return 0;
    auto value = std::make_unique<MatrixValue>();
    value->matrix = *object.transform;
    return e.give_value(h.document, std::move(value));
  });
}

uint64_t LayoutChildrenOf(const char* function, uint64_t self, Cls cls) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) {
    return e.give_collection(e.node<LayoutObject>(fn, self, cls).children);
  });
}

wchar_t* LayoutTextOf(const char* function, uint64_t self, Cls cls) {
  return Call<wchar_t*>(function,
                        [&](Engine& e, const char* fn) { return e.give_string(e.node<LayoutObject>(fn, self, cls).text); });
}

uint64_t ModelObjectsOf(const char* function, uint64_t self, Cls cls) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) {
    return e.give_collection(e.node<ModelObject>(fn, self, cls).objects);
  });
}

uint32_t CollectionSize(const char* function, uint64_t collection, Cls cls) {
  return Call<uint32_t>(function, [&](Engine& e, const char* fn) {
    return static_cast<uint32_t>(e.collection(fn, collection, cls).items.size());
  });
}

uint64_t CollectionItem(const char* function, uint64_t collection, uint32_t index, Cls cls) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) {
    const Collection& c = e.collection(fn, collection, cls);
    if (index >= c.items.size()) throw e.misuse(fn, "index " + std::to_string(index) + " is out of range");
    return GiveEntry(e, e.document_of(c), c.items[index]);
  });
}

void Release(const char* function, uint64_t self, Cls cls) {
  Engine& engine = Engine::instance();
  engine.count_call(function);
  engine.release(function, self, cls);
}

}  // namespace tarn_engine
