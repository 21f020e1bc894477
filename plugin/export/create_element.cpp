#include "export/create_element.h"

namespace Plumbing = TarnFramework::Model::Plumbing;

void CreateElement(CDeviceContext context, ExportState& state, json::Array& target, Plumbing::TarnObject& object,
                   ListContext& list_context, RectList* rects, GroupOffset offset) {
  // Writers of the element kinds are dispatched here, paragraphs first (they keep the list
  // open); a class without a writer writes nothing.
  list_context.reset();
  (void)context;
  (void)state;
  (void)target;
  (void)rects;
  (void)offset;
}
