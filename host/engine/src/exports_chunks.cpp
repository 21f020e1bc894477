// Chunk paragraphs: the laid-out text of a paragraph as lines of text chunks.
#include "export.h"

using namespace tarn_engine;

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunk_GetBounds(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, self, Cls::LayoutChunk);
    return GiveRect(e, h.document, e.node<Chunk>(fn, self, Cls::LayoutChunk).bounds);
  });
}

TARN_EXPORT wchar_t* TarnFramework_Model_Layout_LayoutChunk_GetText(uint64_t self) {
  return Call<wchar_t*>(__func__, [&](Engine& e, const char* fn) {
    return e.give_string(e.node<Chunk>(fn, self, Cls::LayoutChunk).text);
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunkLine_GetBounds(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, self, Cls::LayoutChunkLine);
    return GiveRect(e, h.document, e.node<ChunkLine>(fn, self, Cls::LayoutChunkLine).bounds);
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunkLine_GetChunks(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    return e.give_collection(e.node<ChunkLine>(fn, self, Cls::LayoutChunkLine).chunks);
  });
}

TARN_EXPORT uint32_t TarnFramework_Model_Layout_LayoutChunksCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::LayoutChunksCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunksCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::LayoutChunksCollection);
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunkParagraph_GetBounds(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, self, Cls::LayoutChunkParagraph);
    return GiveRect(e, h.document, e.node<ChunkParagraph>(fn, self, Cls::LayoutChunkParagraph).bounds);
  });
}

TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunkParagraph_GetLines(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    return e.give_collection(e.node<ChunkParagraph>(fn, self, Cls::LayoutChunkParagraph).lines);
  });
}

TARN_EXPORT uint32_t TarnFramework_Model_Layout_LayoutChunkLinesCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::LayoutChunkLinesCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunkLinesCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::LayoutChunkLinesCollection);
}

TARN_EXPORT int32_t TarnFramework_Model_Layout_LayoutChunkParagraph_PageNumber_get(uint64_t self) {
  return Call<int32_t>(__func__, [&](Engine& e, const char* fn) {
    return e.node<ChunkParagraph>(fn, self, Cls::LayoutChunkParagraph).page_number;
  });
}

// Takes the model paragraph; a layout paragraph is accepted too.
TARN_EXPORT uint64_t TarnFramework_Model_Layout_LayoutChunkParagraph_GetChunkParagraph(uint64_t paragraph) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const Handle& h = e.handle(fn, paragraph, Cls::FrameworkObject);
    const ChunkParagraph* chunks = nullptr;
    if (auto model = dynamic_cast<const ModelObject*>(h.node); model != nullptr && DerivesFrom(h.cls, Cls::Paragraph)) {
      chunks = model->chunk_paragraph;
    } else if (auto layout = dynamic_cast<const LayoutObject*>(h.node);
               layout != nullptr && DerivesFrom(h.cls, Cls::LayoutParagraph)) {
      chunks = layout->chunk_paragraph;
    } else {
      throw e.misuse(fn, std::string("a handle of ") + FullName(h.cls) + " is not a paragraph");
    }
    return e.give(h.document, Cls::LayoutChunkParagraph, chunks);
  });
}
