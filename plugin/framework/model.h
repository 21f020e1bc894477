// Every wrapper class of the engine binding.
#pragma once

#include "framework/core_model.h"
#include "framework/hyperlinks.h"
#include "framework/interop.h"
#include "framework/layout_chunks.h"
#include "framework/layout_document.h"
#include "framework/layout_objects.h"
#include "framework/page_range.h"
#include "framework/shapes.h"
#include "framework/styles.h"
#include "framework/tarn_objects.h"
#include "framework/text_objects.h"
