// The type codes the engine reports for its objects.
#pragma once

namespace TarnFramework::Model::Layout {
enum LayoutObjectType : int {
  kLayoutPageType = 0,
  kLayoutImageType = 1,
  kLayoutTableType = 2,
  kLayoutGroupType = 3,
  kLayoutGraphicType = 4,
  kLayoutTextBoxType = 5,
  kLayoutParagraphType = 6,
  kLayoutParagraphLineType = 7,
  kLayoutParagraphWordType = 8,
  kLayoutParagraphListItemType = 9,
};
}  // namespace TarnFramework::Model::Layout

namespace TarnFramework::Model::Plumbing {
enum TarnObjectType : int {
  kTextStyleTemplateType = 3,
  kParagraphStyleTemplateType = 4,
  kFontType = 7,
  kParagraphType = 8,
  kSectionType = 9,
  kTopicType = 10,
  kShapeType = 12,
  kGroupType = 13,
  kImageShapeType = 14,
  kGraphicType = 15,
  kTextBoxType = 16,
  kTableType = 17,
  kCellType = 18,
  kHeaderFooterType = 19,
  kHeaderFooterAlternateType = 20,
  kHeaderFooterBlockCollectionType = 21,
  kBookmarkType = 36,
  kListLevelsType = 38,
  kListType = 40,
  kInternalHyperlinkType = 41,
  kExternalHyperlinkType = 42,
  kTOCType = 43,
  kStyleTemplatesCollectionType = 44,
  kFontsCollectionType = 45,
  kBookmarksCollectionType = 46,
  kHyperlinksCollectionType = 47,
  kListsCollectionType = 48,
  kHyperlinkType = 101,
  kStyleTemplateType = 103,
  kTarnCollectionType = 104,
};
}  // namespace TarnFramework::Model::Plumbing
