// The one place that chooses an element writer by the model object's class.
#pragma once

#include "export/device_context.h"
#include "export/export_state.h"
#include "json/array.h"

// Writes `object` into `target`. Every object that is not a paragraph closes the open list
// first. `rects` (may be null) collects the rect of what is written.
void CreateElement(CDeviceContext context, ExportState& state, json::Array& target,
                   TarnFramework::Model::Plumbing::TarnObject& object, ListContext& list_context,
                   RectList* rects, GroupOffset offset);
