// How the engine's flat functions are exported: C names, visible from the shared library.
#pragma once

#include <cstdint>

#include "engine.h"

#if defined(_WIN32)
#define TARN_EXPORT extern "C" __declspec(dllexport)
#else
#define TARN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tarn_engine {

// Getters shared by several exports: each reads one field of the object behind `self`,
// accepting handles of `cls` and its subclasses.
int32_t LayoutIdOf(const char* function, uint64_t self, Cls cls);
int32_t LayoutRefOf(const char* function, uint64_t self, Cls cls);
int32_t LayoutPageNumberOf(const char* function, uint64_t self, Cls cls);
uint64_t LayoutBoundsOf(const char* function, uint64_t self, Cls cls);
uint64_t LayoutSizeOf(const char* function, uint64_t self, Cls cls);
uint64_t LayoutTransformOf(const char* function, uint64_t self, Cls cls);
uint64_t LayoutChildrenOf(const char* function, uint64_t self, Cls cls);
wchar_t* LayoutTextOf(const char* function, uint64_t self, Cls cls);
uint64_t ModelObjectsOf(const char* function, uint64_t self, Cls cls);

// The size and an element of a collection of `cls`.
uint32_t CollectionSize(const char* function, uint64_t collection, Cls cls);
uint64_t CollectionItem(const char* function, uint64_t collection, uint32_t index, Cls cls);

// The handle a collection entry, or a generic getter, hands out for `node`.
uint64_t GiveEntry(Engine& engine, const std::shared_ptr<const Document>& document, const Node* node);
uint64_t GiveRect(Engine& engine, const std::shared_ptr<const Document>& document, const std::optional<Rect>& rect);

void Release(const char* function, uint64_t self, Cls cls);

}  // namespace tarn_engine
