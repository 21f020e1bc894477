#include "export/create_element.h"

#include "export/paragraph_writer.h"
#include "export/shape_writers.h"
#include "export/table_writer.h"

namespace Plumbing = TarnFramework::Model::Plumbing;

void CreateElement(CDeviceContext context, ExportState& state, json::Array& target, Plumbing::TarnObject& object,
                   ListContext& list_context, RectList* rects, GroupOffset offset) {
  // Writers of the element kinds are dispatched here, paragraphs first (they keep the list
  // open); a class without a writer writes nothing.
  if (auto* paragraph = dynamic_cast<Plumbing::Paragraph*>(&object)) {
    CreateParagraph(context, state, target, *paragraph, list_context, rects);
    return;
  }
  list_context.reset();
  if (auto* text_box = dynamic_cast<Plumbing::TextBox*>(&object)) {
    CreateTextBox(context, state, target, *text_box, rects, offset);
    return;
  }
  if (auto* table = dynamic_cast<Plumbing::Table*>(&object)) {
    CreateTable(context, state, target, *table, rects);
    return;
  }
  if (auto* image = dynamic_cast<Plumbing::ImageShape*>(&object)) {
    CreateImage(context, state, target, *image, rects, offset);
    return;
  }
  if (auto* group = dynamic_cast<Plumbing::Group*>(&object)) {
    CreateGroup(context, state, target, *group, rects, offset);
    return;
  }
  if (auto* graphic = dynamic_cast<Plumbing::Graphic*>(&object)) {
    CreateGraphic(context, state, target, *graphic, rects, offset);
    return;
  }
}
