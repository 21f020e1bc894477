// Functions of the stand-in engine that only the stand-in host and tests use: loading document
// descriptions and checking how the engine was used. The plug-in never calls them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A native model loaded from a description file (UTF-8 path) or text; null on failure, with
// the reason in TarnStandIn_LastLoadError. Loading resets the call counts and the misuse
// record, and replaces the injected failures with the description's.
typedef void* (*TarnStandIn_LoadDocument_t)(const char* utf8_path);
typedef void* (*TarnStandIn_LoadDocumentText_t)(const char* utf8_json);
// Text results are written NUL-terminated (truncated) into the buffer; the full length is returned.
typedef size_t (*TarnStandIn_LastLoadError_t)(char* buffer, size_t capacity);
// Lets TarnFramework_Model_CoreModel_WrapNativeModel accept the host's document pointer.
typedef int32_t (*TarnStandIn_AttachHostDocument_t)(void* native_model, const void* host_document);
// Live handles keep the document until they are released.
typedef void (*TarnStandIn_FreeDocument_t)(void* native_model);
typedef uint32_t (*TarnStandIn_LiveHandleCount_t)(void);
typedef uint32_t (*TarnStandIn_LiveStringCount_t)(void);
typedef size_t (*TarnStandIn_DescribeLiveHandles_t)(char* buffer, size_t capacity);
typedef uint32_t (*TarnStandIn_MisuseCount_t)(void);
typedef size_t (*TarnStandIn_LastMisuse_t)(char* buffer, size_t capacity);
typedef uint32_t (*TarnStandIn_CallCount_t)(const char* function);
typedef void (*TarnStandIn_ResetCounters_t)(void);
// Fails the nth call (0: every call) of `function` from now on with `code`.
typedef void (*TarnStandIn_FailCall_t)(const char* function, uint32_t nth, const char* code);
typedef void (*TarnStandIn_ClearFailures_t)(void);
// 0 string, 1 exception, 2 Tarn, 3 argument handlers.
typedef uint32_t (*TarnStandIn_HandlerDepth_t)(int32_t stack);

#ifdef __cplusplus
}
#endif
