#include "description.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "handlers.h"
#include "text.h"

namespace tarn_engine {
namespace {

using json = nlohmann::json;

constexpr double kDefaultPageWidth = 612;
constexpr double kDefaultPageHeight = 792;
constexpr int kNoReference = -1;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw DescriptionError(where + ": " + what);
}

std::string At(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }
std::string At(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

void ExpectObject(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "expected an object");
}

void ExpectKeys(const json& j, std::initializer_list<std::initializer_list<const char*>> allowed,
                const std::string& where) {
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const auto& group : allowed) {
      for (const char* name : group) known = known || key == name;
    }
    if (!known) Fail(where, "unknown key \"" + key + "\"");
  }
}

bool Has(const json& j, const char* key) { return j.is_object() && j.contains(key); }

int GetInt(const json& j, const char* key, int fallback, const std::string& where) {
  if (!Has(j, key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number_integer()) Fail(At(where, key), "expected an integer");
  int64_t n = v.get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) Fail(At(where, key), "out of range");
  return static_cast<int>(n);
}

double GetNumber(const json& j, const char* key, double fallback, const std::string& where) {
  if (!Has(j, key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number()) Fail(At(where, key), "expected a number");
  return v.get<double>();
}

bool GetBool(const json& j, const char* key, bool fallback, const std::string& where) {
  if (!Has(j, key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_boolean()) Fail(At(where, key), "expected true or false");
  return v.get<bool>();
}

std::string GetString(const json& j, const char* key, const std::string& fallback, const std::string& where) {
  if (!Has(j, key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_string()) Fail(At(where, key), "expected a string");
  return v.get<std::string>();
}

std::u16string GetText(const json& j, const char* key, const std::u16string& fallback, const std::string& where) {
  if (!Has(j, key)) return fallback;
  return Utf16FromUtf8(GetString(j, key, {}, where));
}

std::vector<double> Numbers(const json& v, size_t count, const std::string& where) {
  if (!v.is_array() || v.size() != count) Fail(where, "expected an array of " + std::to_string(count) + " numbers");
  std::vector<double> out;
  for (const json& n : v) {
    if (!n.is_number()) Fail(where, "expected an array of " + std::to_string(count) + " numbers");
    out.push_back(n.get<double>());
  }
  return out;
}

Rect ToRect(const json& v, const std::string& where) {
  std::vector<double> n = Numbers(v, 4, where);
  return Rect{n[0], n[1], n[2], n[3]};
}

Size ToSize(const json& v, const std::string& where) {
  std::vector<double> n = Numbers(v, 2, where);
  return Size{static_cast<float>(n[0]), static_cast<float>(n[1])};
}

Matrix ToMatrix(const json& v, const std::string& where) {
  std::vector<double> n = Numbers(v, 6, where);
  return Matrix{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                static_cast<float>(n[3]), static_cast<float>(n[4]), static_cast<float>(n[5])};
}

const json& Array(const json& j, const char* key, const std::string& where) {
  static const json empty = json::array();
  if (!Has(j, key)) return empty;
  const json& v = j.at(key);
  if (!v.is_array()) Fail(At(where, key), "expected an array");
  return v;
}

// The largest "id" anywhere in the description, so that given identifiers are never reused.
int LargestId(const json& j) {
  int largest = 0;
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      if (key == "id" && value.is_number_integer()) {
        int64_t n = value.get<int64_t>();
        if (n > largest && n < INT32_MAX) largest = static_cast<int>(n);
      }
      largest = std::max(largest, LargestId(value));
    }
  } else if (j.is_array()) {
    for (const json& value : j) largest = std::max(largest, LargestId(value));
  }
  return largest;
}

bool IsLayoutContainer(Cls cls) {
  switch (cls) {
    case Cls::LayoutPage:
    case Cls::LayoutGroup:
    case Cls::LayoutTable:
    case Cls::LayoutTextBox:
    case Cls::LayoutParagraph:
    case Cls::LayoutParagraphLine:
      return true;
    default:
      return false;
  }
}

struct TypeRow {
  const char* name;
  Cls model;
  Cls layout;
};

constexpr TypeRow kTypes[] = {
    {"section", Cls::Section, Cls::LayoutObject},
    {"paragraph", Cls::Paragraph, Cls::LayoutParagraph},
    {"table", Cls::Table, Cls::LayoutTable},
    {"cell", Cls::Cell, Cls::LayoutObject},
    {"group", Cls::Group, Cls::LayoutGroup},
    {"textBox", Cls::TextBox, Cls::LayoutTextBox},
    {"image", Cls::ImageShape, Cls::LayoutImage},
    {"graphic", Cls::Graphic, Cls::LayoutGraphic},
    {"shape", Cls::Shape, Cls::LayoutGraphic},
    {"toc", Cls::TOC, Cls::LayoutObject},
    {"headerFooterBlock", Cls::HeaderFooterBlockCollection, Cls::LayoutObject},
    {"header", Cls::HeaderFooter, Cls::LayoutObject},
    {"footer", Cls::HeaderFooter, Cls::LayoutObject},
    {"collection", Cls::TarnCollection, Cls::LayoutObject},
    {"object", Cls::TarnObject, Cls::LayoutObject},
    {"fontsCollection", Cls::FontsCollection, Cls::LayoutObject},
    {"styleTemplatesCollection", Cls::StyleTemplatesCollection, Cls::LayoutObject},
    {"bookmarksCollection", Cls::BookmarksCollection, Cls::LayoutObject},
    {"hyperlinksCollection", Cls::HyperlinksCollection, Cls::LayoutObject},
    {"listsCollection", Cls::ListsCollection, Cls::LayoutObject},
};

const TypeRow* FindType(const std::string& name) {
  for (const TypeRow& row : kTypes) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::u16string ShortName(Cls cls) {
  std::string full = FullName(cls);
  return Utf16FromUtf8(full.substr(full.find_last_of('_') + 1));
}

// Label numbers in the list's formats.
std::u16string Roman(int n, bool upper) {
  static const std::pair<int, const char*> kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                       {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                       {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                       {1, "i"}};
  std::string out;
  for (const auto& [value, digits] : kDigits) {
    while (n >= value) {
      out += digits;
      n -= value;
    }
  }
  if (upper) std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(c - 32); });
  return Utf16FromUtf8(out);
}

std::u16string Alpha(int n, bool upper) {
  std::u16string out;
  while (n > 0) {
    --n;
    out.insert(out.begin(), static_cast<char16_t>((upper ? u'A' : u'a') + n % 26));
    n /= 26;
  }
  return out;
}

std::u16string FormatNumber(int n, int format) {
  if (n < 1 && format >= 2 && format <= 5) return u"";
  switch (format) {
    case 1:
    case 6:
      return Utf16FromUtf8(std::to_string(n));
    case 2:
      return Roman(n, false);
    case 3:
      return Roman(n, true);
    case 4:
      return Alpha(n, false);
    case 5:
      return Alpha(n, true);
    default:
      return u"";
  }
}

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

class Loader {
 public:
  explicit Loader(const json& root) : root_(root), doc_(std::make_shared<Document>()) {}

  LoadedDescription load() {
    ExpectObject(root_, "description");
    ExpectKeys(root_,
               {{"pages", "layout", "layoutCount", "defaultSection", "textStyles", "styleTemplates", "fonts",
                 "bookmarks", "hyperlinks", "lists", "topic", "failures"}},
               "description");
    next_id_ = LargestId(root_) + 1;
    doc_->has_layout = GetBool(root_, "layout", true, "description");
    read_pages();
    read_definitions();

    doc_->topic = make_model(Cls::Topic);
    doc_->topic->id = next_id();
    doc_->topic->to_string = u"Topic";
    const json& topic = Array(root_, "topic", "description");
    for (size_t i = 0; i < topic.size(); ++i) {
      doc_->topic->objects.items.push_back(read_object(topic[i], At("topic", i), nullptr, 0, nullptr));
    }
    read_default_section();
    read_page_objects();
    number_list_items();

    LoadedDescription loaded;
    loaded.failures = read_failures();
    loaded.document = doc_;
    return loaded;
  }

 private:
  int next_id() { return next_id_++; }

  ModelObject* make_model(Cls cls) {
    ModelObject* object = doc_->make<ModelObject>(cls);
    object->code = ModelCodeOf(cls);
    return object;
  }

  void register_layout(const LayoutObject* object) { doc_->layout_by_id.emplace(object->id, object); }

  // Pages: the top-level layout objects.
  void read_pages() {
    const json& pages = Array(root_, "pages", "description");
    for (size_t i = 0; i < pages.size(); ++i) {
      const std::string where = At("pages", i);
      const json& p = pages[i];
      Page page;
      if (p.is_null()) {
        doc_->pages.push_back(page);
        doc_->layout_pages.items.push_back(nullptr);
        page_objects_.push_back(nullptr);
        continue;
      }
      ExpectObject(p, where);
      ExpectKeys(p, {{"size", "bounds", "transform", "autoRotated", "id", "ref", "objectType", "pageNumber", "objects"}},
                 where);
      page.auto_rotated = GetInt(p, "autoRotated", 0, where);
      doc_->pages.push_back(page);

      int code = GetInt(p, "objectType", LayoutCodeOf(Cls::LayoutPage), where);
      LayoutObject* object = doc_->make<LayoutObject>(LayoutClassForCode(code));
      object->code = code;
      object->id = GetInt(p, "id", next_id(), where);
      object->ref = GetInt(p, "ref", kNoReference, where);
      object->page_number = GetInt(p, "pageNumber", static_cast<int>(i) + 1, where);
      Size size{static_cast<float>(kDefaultPageWidth), static_cast<float>(kDefaultPageHeight)};
      if (Has(p, "size")) size = ToSize(p.at("size"), At(where, "size"));
      object->size = size;
      object->bounds = Rect{0, 0, size.x, size.y};
      read_placement(p, where, object);
      doc_->layout_pages.items.push_back(object);
      page_objects_.push_back(object);
      register_layout(object);
    }
    doc_->layout_count = GetInt(root_, "layoutCount", static_cast<int>(pages.size()), "description");
  }

  // "bounds", "size" and "transform" of a layout object; absent values keep their defaults,
  // null removes them.
  void read_placement(const json& j, const std::string& where, LayoutObject* object) {
    if (Has(j, "bounds")) {
      const json& v = j.at("bounds");
      object->bounds = v.is_null() ? std::nullopt : std::optional<Rect>(ToRect(v, At(where, "bounds")));
      if (object->bounds && !Has(j, "size")) {
        object->size = Size{static_cast<float>(object->bounds->width), static_cast<float>(object->bounds->height)};
      }
    }
    if (Has(j, "size")) {
      const json& v = j.at("size");
      object->size = v.is_null() ? std::nullopt : std::optional<Size>(ToSize(v, At(where, "size")));
    }
    if (!Has(j, "transform")) {
      object->transform = Matrix{};
    } else {
      const json& v = j.at("transform");
      object->transform = v.is_null() ? std::nullopt : std::optional<Matrix>(ToMatrix(v, At(where, "transform")));
    }
  }

  LayoutObject* page_object(int page, const std::string& where) {
    if (page < 1 || static_cast<size_t>(page) > page_objects_.size() || page_objects_[page - 1] == nullptr) {
      Fail(where, "page " + std::to_string(page) + " is not a page of the description");
    }
    return page_objects_[page - 1];
  }

  // Named objects: fonts, style templates, bookmarks; defined up front or made on first mention.
  ModelObject* named(std::map<std::string, ModelObject*>& table, const std::string& name, Cls cls) {
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    ModelObject* object = make_model(cls);
    object->id = next_id();
    object->name = Utf16FromUtf8(name);
    object->to_string = object->name;
    table.emplace(name, object);
    defined_[cls].push_back(object);
    return object;
  }

  void read_named_list(const char* key, std::map<std::string, ModelObject*>& table, Cls cls) {
    const json& list = Array(root_, key, "description");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = At(key, i);
      const json& entry = list[i];
      if (entry.is_string()) {
        named(table, entry.get<std::string>(), cls);
        continue;
      }
      ExpectObject(entry, where);
      ExpectKeys(entry, {{"name", "id", "objectType", "kind"}}, where);
      std::string name = GetString(entry, "name", "", where);
      if (table.count(name) != 0) Fail(where, "\"" + name + "\" is defined twice");
      Cls object_cls = cls;
      if (Has(entry, "kind")) {
        if (cls != Cls::ParagraphStyleTemplate) Fail(At(where, "kind"), "only style templates have a kind");
        std::string kind = GetString(entry, "kind", "", where);
        if (kind == "paragraph") {
          object_cls = Cls::ParagraphStyleTemplate;
        } else if (kind == "text") {
          object_cls = Cls::TextStyleTemplate;
        } else if (kind == "plain") {
          object_cls = Cls::StyleTemplate;
        } else {
          Fail(At(where, "kind"), "expected \"paragraph\", \"text\" or \"plain\"");
        }
      }
      ModelObject* object = named(table, name, object_cls);
      object->id = GetInt(entry, "id", object->id, where);
      object->code = GetInt(entry, "objectType", object->code, where);
    }
  }

  void read_definitions() {
    read_named_list("fonts", fonts_, Cls::Font);
    read_named_list("styleTemplates", templates_, Cls::ParagraphStyleTemplate);
    read_named_list("bookmarks", bookmarks_, Cls::Bookmark);

    if (Has(root_, "textStyles")) {
      const json& styles = root_.at("textStyles");
      if (!styles.is_object()) Fail("textStyles", "expected an object of named styles");
      for (const auto& [name, value] : styles.items()) text_style_json_[name] = &value;
    }

    const json& links = Array(root_, "hyperlinks", "description");
    for (size_t i = 0; i < links.size(); ++i) {
      const std::string where = At("hyperlinks", i);
      if (!Has(links[i], "id")) Fail(where, "a shared hyperlink needs an \"id\"");
      ModelObject* link = read_hyperlink(links[i], where);
      if (!hyperlinks_.emplace(link->id, link).second) Fail(where, "hyperlink id defined twice");
    }

    const json& lists = Array(root_, "lists", "description");
    for (size_t i = 0; i < lists.size(); ++i) read_list(lists[i], At("lists", i));
  }

  ModelObject* read_hyperlink(const json& j, const std::string& where) {
    ExpectObject(j, where);
    ExpectKeys(j, {{"id", "kind", "annotId", "destination", "bookmark", "objectType", "text"}}, where);
    std::string kind = GetString(j, "kind", "external", where);
    Cls cls = Cls::ExternalHyperlink;
    if (kind == "internal") {
      cls = Cls::InternalHyperlink;
    } else if (kind == "plain") {
      cls = Cls::Hyperlink;
    } else if (kind != "external") {
      Fail(At(where, "kind"), "expected \"external\", \"internal\" or \"plain\"");
    }
    ModelObject* link = make_model(cls);
    link->id = GetInt(j, "id", next_id(), where);
    link->code = GetInt(j, "objectType", link->code, where);
    link->annot_id = GetInt(j, "annotId", 0, where);
    link->destination = GetText(j, "destination", u"", where);
    link->to_string = GetText(j, "text", link->destination, where);
    if (Has(j, "bookmark")) link->bookmark = named(bookmarks_, GetString(j, "bookmark", "", where), Cls::Bookmark);
    defined_[Cls::HyperlinksCollection].push_back(link);
    return link;
  }

  void read_list(const json& j, const std::string& where) {
    ExpectObject(j, where);
    ExpectKeys(j, {{"id", "name", "levels", "objectType"}}, where);
    if (!Has(j, "id")) Fail(where, "a list needs an \"id\"");
    ModelObject* list = make_model(Cls::List);
    list->id = GetInt(j, "id", 0, where);
    list->code = GetInt(j, "objectType", list->code, where);
    list->name = GetText(j, "name", u"", where);
    list->to_string = list->name;
    ModelObject* levels = make_model(Cls::ListLevels);
    levels->id = next_id();
    levels->name = list->name;
    levels->to_string = list->name;
    const json& entries = Array(j, "levels", where);
    if (entries.empty()) Fail(where, "a list needs at least one level");
    for (size_t i = 0; i < entries.size(); ++i) {
      std::u16string fallback = u"%" + Utf16FromUtf8(std::to_string(i + 1)) + u".";
      levels->level_styles.push_back(read_style(entries[i], At(At(where, "levels"), i), true, fallback));
    }
    list->list_levels = levels;
    if (!lists_.emplace(list->id, list).second) Fail(where, "list id defined twice");
    defined_[Cls::ListsCollection].push_back(list);
  }

  const TextStyle* default_style() {
    if (default_style_ == nullptr) default_style_ = doc_->make<TextStyle>();
    return default_style_;
  }

  // A text style: inline (an object), named (a string naming an entry of "textStyles"), or
  // none (null).
  const TextStyle* read_style_value(const json& j, const std::string& where) {
    if (j.is_null()) return nullptr;
    if (j.is_string()) {
      std::string name = j.get<std::string>();
      auto made = named_styles_.find(name);
      if (made != named_styles_.end()) return made->second;
      auto it = text_style_json_.find(name);
      if (it == text_style_json_.end()) Fail(where, "no text style named \"" + name + "\"");
      const TextStyle* style = read_style(*it->second, At("textStyles", name), false, u"");
      named_styles_.emplace(name, style);
      return style;
    }
    return read_style(j, where, false, u"");
  }

  const TextStyle* read_style(const json& j, const std::string& where, bool list_level,
                              const std::u16string& default_template) {
    ExpectObject(j, where);
    if (list_level) {
      ExpectKeys(j, {{"font", "size", "weight", "italic", "smallCaps", "strikethrough", "underline", "basedOn"},
                     {"format", "startValue", "template"}},
                 where);
    } else {
      ExpectKeys(j, {{"font", "size", "weight", "italic", "smallCaps", "strikethrough", "underline", "basedOn"}}, where);
    }
    TextStyle* style = doc_->make<TextStyle>();
    if (Has(j, "font") && !j.at("font").is_null()) style->font = named(fonts_, GetString(j, "font", "", where), Cls::Font);
    style->size = GetNumber(j, "size", 0, where);
    style->weight = GetInt(j, "weight", 0, where);
    style->italic = GetBool(j, "italic", false, where);
    style->small_caps = GetBool(j, "smallCaps", false, where);
    style->strikethrough = GetBool(j, "strikethrough", false, where);
    style->underline = GetInt(j, "underline", -1, where);
    if (Has(j, "basedOn") && !j.at("basedOn").is_null()) {
      style->based_on = named(templates_, GetString(j, "basedOn", "", where), Cls::ParagraphStyleTemplate);
    }
    style->format = GetInt(j, "format", 1, where);
    style->start_value = GetInt(j, "startValue", 1, where);
    style->label_template = GetText(j, "template", default_template, where);
    return style;
  }

  // One model object of a collection, with its layout object when it has one. `container`
  // is the nearest layout object above it that holds layout objects; `page` the page of the
  // nearest layout object above it (0: none).
  ModelObject* read_object(const json& j, const std::string& where, LayoutObject* container, int page,
                           const char* implied_type) {
    if (j.is_null()) return nullptr;
    ExpectObject(j, where);
    std::string type_name = GetString(j, "type", implied_type != nullptr ? implied_type : "", where);
    const TypeRow* type = FindType(type_name);
    if (type == nullptr) Fail(At(where, "type"), "unknown object type \"" + type_name + "\"");
    check_object_keys(j, type->model, where);

    ModelObject* object = make_model(type->model);
    object->id = GetInt(j, "id", next_id(), where);
    if (type_name == "footer") object->code = ModelCodeOf(Cls::HeaderFooter) + 1;
    object->code = GetInt(j, "objectType", object->code, where);
    object->to_string = GetText(j, "text", ShortName(type->model) + u" " + Utf16FromUtf8(std::to_string(object->id)), where);

    LayoutObject* layout = nullptr;
    if (Has(j, "layout")) {
      layout = read_layout(j.at("layout"), At(where, "layout"), object, type->layout, container, page);
      object->layout = layout;
      page = layout->page_number;
      if (IsLayoutContainer(layout->cls)) container = layout;
    }

    switch (type->model) {
      case Cls::Section:
        object->different_even_pages = GetBool(j, "differentEvenPages", false, where);
        break;
      case Cls::HeaderFooter:
        object->is_header = GetBool(j, "isHeader", type_name == "header", where);
        break;
      case Cls::HeaderFooterBlockCollection:
        object->page_number_format = GetInt(j, "pageNumberFormat", 0, where);
        object->page_number_start = GetInt(j, "pageNumberStart", 1, where);
        break;
      case Cls::Cell:
        object->width = GetNumber(j, "width", 0, where);
        object->column_span = GetInt(j, "colSpan", 1, where);
        if (object->column_span < 1) Fail(At(where, "colSpan"), "must be 1 or more");
        break;
      case Cls::Paragraph:
        read_paragraph(j, where, object);
        break;
      case Cls::Table:
      case Cls::Group:
      case Cls::TextBox:
      case Cls::ImageShape:
      case Cls::Graphic:
      case Cls::Shape:
        read_shape(j, where, object);
        break;
      default:
        break;
    }
    if (type->model == Cls::Table) read_rows(j, where, object, container, page);

    if (Has(j, "objects")) {
      const json& children = Array(j, "objects", where);
      for (size_t i = 0; i < children.size(); ++i) {
        object->objects.items.push_back(read_object(children[i], At(At(where, "objects"), i), container, page, nullptr));
      }
    } else {
      // The document's collections hold the definitions unless told otherwise.
      for (const ModelObject* defined : defined_of(type->model)) object->objects.items.push_back(defined);
    }
    if (type->model == Cls::Paragraph && layout != nullptr) read_lines(j.at("layout"), At(where, "layout"), object, layout);
    return object;
  }

  std::vector<const ModelObject*> defined_of(Cls collection) {
    std::vector<const ModelObject*> out;
    auto add = [&](Cls cls) {
      for (const ModelObject* o : defined_[cls]) out.push_back(o);
    };
    switch (collection) {
      case Cls::FontsCollection:
        add(Cls::Font);
        break;
      case Cls::StyleTemplatesCollection:
        add(Cls::ParagraphStyleTemplate);
        add(Cls::TextStyleTemplate);
        add(Cls::StyleTemplate);
        break;
      case Cls::BookmarksCollection:
        add(Cls::Bookmark);
        break;
      case Cls::HyperlinksCollection:
      case Cls::ListsCollection:
        add(collection);
        break;
      default:
        break;
    }
    return out;
  }

  void check_object_keys(const json& j, Cls cls, const std::string& where) {
    std::initializer_list<const char*> common = {"type", "id", "objectType", "text", "layout"};
    std::initializer_list<const char*> shape = {"altText", "annotId", "offset", "width", "height"};
    switch (cls) {
      case Cls::Section:
        return ExpectKeys(j, {common, {"objects", "differentEvenPages"}}, where);
      case Cls::Paragraph:
        return ExpectKeys(j, {common, {"runs", "style", "list", "listLevel", "listLabel"}}, where);
      case Cls::Table:
        return ExpectKeys(j, {common, shape, {"rows", "headerRows"}}, where);
      case Cls::Group:
      case Cls::TextBox:
        return ExpectKeys(j, {common, shape, {"objects"}}, where);
      case Cls::ImageShape:
      case Cls::Graphic:
      case Cls::Shape:
        return ExpectKeys(j, {common, shape}, where);
      case Cls::HeaderFooterBlockCollection:
        return ExpectKeys(j, {common, {"objects", "pageNumberFormat", "pageNumberStart"}}, where);
      case Cls::HeaderFooter:
        return ExpectKeys(j, {common, {"objects", "isHeader"}}, where);
      case Cls::Cell:
        return ExpectKeys(j, {common, {"objects", "width", "colSpan"}}, where);
      case Cls::TarnObject:
        return ExpectKeys(j, {common}, where);
      default:
        return ExpectKeys(j, {common, {"objects"}}, where);
    }
  }

  LayoutObject* read_layout(const json& j, const std::string& where, const ModelObject* object, Cls cls,
                            LayoutObject* container, int inherited_page) {
    ExpectObject(j, where);
    if (cls == Cls::LayoutParagraph) {
      ExpectKeys(j, {{"page", "bounds", "size", "transform", "id", "ref", "objectType", "pageNumber"},
                     {"lines", "chunks", "chunkBounds"}},
                 where);
    } else {
      ExpectKeys(j, {{"page", "bounds", "size", "transform", "id", "ref", "objectType", "pageNumber"}}, where);
    }
    int page = GetInt(j, "page", inherited_page > 0 ? inherited_page : 1, where);
    LayoutObject* page_layout = page_object(page, At(where, "page"));
    int code = GetInt(j, "objectType", LayoutCodeOf(cls), where);
    LayoutObject* layout = doc_->make<LayoutObject>(cls);
    layout->code = code;
    layout->id = GetInt(j, "id", object->id, where);
    layout->ref = GetInt(j, "ref", object->id, where);
    layout->page_number = GetInt(j, "pageNumber", page, where);
    read_placement(j, where, layout);
    LayoutObject* parent = container != nullptr ? container : page_layout;
    parent->children.items.push_back(layout);
    register_layout(layout);
    return layout;
  }

  void read_paragraph(const json& j, const std::string& where, ModelObject* paragraph) {
    const json& runs = Array(j, "runs", where);
    for (size_t i = 0; i < runs.size(); ++i) paragraph->runs.items.push_back(read_run(runs[i], At(At(where, "runs"), i)));
    paragraph->paragraph_style = Has(j, "style") ? read_style_value(j.at("style"), At(where, "style")) : default_style();
    if (Has(j, "list") && !j.at("list").is_null()) {
      int id = GetInt(j, "list", 0, where);
      auto it = lists_.find(id);
      if (it == lists_.end()) Fail(At(where, "list"), "no list with id " + std::to_string(id));
      paragraph->list = it->second;
      paragraph->list_level = GetInt(j, "listLevel", 0, where);
      if (paragraph->list_level < 0 ||
          static_cast<size_t>(paragraph->list_level) >= it->second->list_levels->level_styles.size()) {
        Fail(At(where, "listLevel"), "the list has no such level");
      }
      if (Has(j, "listLabel")) explicit_labels_.insert(paragraph);
      paragraph->list_label = GetText(j, "listLabel", u"", where);
    } else {
      paragraph->list_level = GetInt(j, "listLevel", 0, where);
    }
  }

  const Run* read_run(const json& j, const std::string& where) {
    if (j.is_null()) return nullptr;
    Run* run = doc_->make<Run>();
    if (j.is_string()) {
      run->text = Utf16FromUtf8(j.get<std::string>());
      run->style = default_style();
      return run;
    }
    ExpectObject(j, where);
    ExpectKeys(j, {{"text", "style", "hyperlink", "bookmarkStart", "bookmarkEnd", "pageNumberField"}}, where);
    run->text = GetText(j, "text", u"", where);
    run->style = Has(j, "style") ? read_style_value(j.at("style"), At(where, "style")) : default_style();
    if (Has(j, "hyperlink") && !j.at("hyperlink").is_null()) {
      const json& link = j.at("hyperlink");
      if (link.is_number_integer()) {
        auto it = hyperlinks_.find(link.get<int>());
        if (it == hyperlinks_.end()) Fail(At(where, "hyperlink"), "no hyperlink with id " + link.dump());
        run->hyperlink = it->second;
      } else {
        run->hyperlink = read_hyperlink(link, At(where, "hyperlink"));
      }
    }
    if (Has(j, "bookmarkStart")) run->bookmark_start = named(bookmarks_, GetString(j, "bookmarkStart", "", where), Cls::Bookmark);
    if (Has(j, "bookmarkEnd")) run->bookmark_end = named(bookmarks_, GetString(j, "bookmarkEnd", "", where), Cls::Bookmark);
    run->page_number_field = GetBool(j, "pageNumberField", false, where);
    return run;
  }

  void read_shape(const json& j, const std::string& where, ModelObject* shape) {
    shape->alt_text = GetText(j, "altText", u"", where);
    shape->annot_id = GetInt(j, "annotId", 0, where);
    shape->offset = Offset{};
    if (Has(j, "offset")) {
      const json& v = j.at("offset");
      if (v.is_null()) {
        shape->offset.reset();
      } else {
        std::vector<double> n = Numbers(v, 2, At(where, "offset"));
        shape->offset = Offset{n[0], n[1]};
      }
    }
    const std::optional<Rect> bounds = shape->layout != nullptr ? shape->layout->bounds : std::nullopt;
    shape->shape_width = GetNumber(j, "width", bounds ? bounds->width : 0, where);
    shape->shape_height = GetNumber(j, "height", bounds ? bounds->height : 0, where);
  }

  // Rows of cells; a cell that spans rows is listed in the later rows as {"continues": id}.
  void read_rows(const json& j, const std::string& where, ModelObject* table, LayoutObject* container, int page) {
    table->header_rows = GetInt(j, "headerRows", 0, where);
    std::map<int, ModelObject*> cells;
    const json& rows = Array(j, "rows", where);
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::string row_where = At(At(where, "rows"), r);
      const json& row_json = rows[r];
      if (row_json.is_null()) {
        table->rows.items.push_back(nullptr);
        table->grid.emplace_back();
        continue;
      }
      ExpectObject(row_json, row_where);
      ExpectKeys(row_json, {{"height", "cells"}}, row_where);
      Row* row = doc_->make<Row>();
      row->height = GetNumber(row_json, "height", 0, row_where);
      std::vector<const ModelObject*> grid_row;
      const json& entries = Array(row_json, "cells", row_where);
      for (size_t c = 0; c < entries.size(); ++c) {
        const std::string cell_where = At(At(row_where, "cells"), c);
        const json& entry = entries[c];
        ModelObject* cell = nullptr;
        if (Has(entry, "continues")) {
          ExpectKeys(entry, {{"continues"}}, cell_where);
          int id = GetInt(entry, "continues", 0, cell_where);
          auto it = cells.find(id);
          if (it == cells.end()) Fail(cell_where, "no cell with id " + std::to_string(id) + " in an earlier row");
          cell = it->second;
        } else {
          cell = read_object(entry, cell_where, container, page, "cell");
          if (cell != nullptr) {
            if (cell->cls != Cls::Cell) Fail(cell_where, "a row holds cells");
            cells[cell->id] = cell;
          }
        }
        row->cells.items.push_back(cell);
        if (cell != nullptr) grid_row.insert(grid_row.end(), cell->column_span, cell);
      }
      table->rows.items.push_back(row);
      table->grid.push_back(std::move(grid_row));
    }
  }

  // Lines and words of a laid-out paragraph, and its chunk paragraph.
  void read_lines(const json& j, const std::string& where, ModelObject* paragraph, LayoutObject* layout) {
    const json* lines = Has(j, "lines") ? &Array(j, "lines", where) : nullptr;
    json implied = json::array();
    if (lines == nullptr && layout->bounds) {
      // One line over the paragraph's bounds with the text of its runs.
      std::u16string text;
      for (const Node* node : paragraph->runs.items) {
        const Run* run = static_cast<const Run*>(node);
        if (run == nullptr) continue;
        std::u16string piece = run->text;
        if (run->style != nullptr && run->style->small_caps) std::transform(piece.begin(), piece.end(), piece.begin(), UpperAscii);
        text += piece;
      }
      const Rect& b = *layout->bounds;
      implied.push_back(json{{"bounds", {b.left, b.top, b.width, b.height}}, {"text", Utf8FromUtf16(text)}});
      lines = &implied;
    }
    bool with_chunks = true;
    if (Has(j, "chunks")) {
      if (!j.at("chunks").is_boolean()) Fail(At(where, "chunks"), "expected true or false");
      with_chunks = j.at("chunks").get<bool>();
    }
    ChunkParagraph* chunks = nullptr;
    if (with_chunks) {
      chunks = doc_->make<ChunkParagraph>();
      chunks->bounds = Has(j, "chunkBounds") ? std::optional<Rect>(ToRect(j.at("chunkBounds"), At(where, "chunkBounds")))
                                             : layout->bounds;
      chunks->page_number = layout->page_number;
      paragraph->chunk_paragraph = chunks;
      layout->chunk_paragraph = chunks;
    }
    if (lines == nullptr) return;
    for (size_t i = 0; i < lines->size(); ++i) {
      const std::string line_where = At(At(where, "lines"), i);
      const json& line_json = (*lines)[i];
      ExpectObject(line_json, line_where);
      ExpectKeys(line_json, {{"bounds", "size", "transform", "text", "words", "chunks", "id"}}, line_where);
      LayoutObject* line = doc_->make<LayoutObject>(Cls::LayoutParagraphLine);
      line->code = LayoutCodeOf(Cls::LayoutParagraphLine);
      line->id = GetInt(line_json, "id", next_id(), line_where);
      line->ref = paragraph->id;
      line->page_number = layout->page_number;
      read_placement(line_json, line_where, line);
      layout->children.items.push_back(line);
      register_layout(line);

      std::vector<LayoutObject*> words = read_words(line_json, line_where, paragraph, line);
      if (chunks == nullptr) continue;
      ChunkLine* chunk_line = doc_->make<ChunkLine>();
      chunk_line->bounds = line->bounds;
      if (Has(line_json, "chunks")) {
        const json& list = Array(line_json, "chunks", line_where);
        for (size_t c = 0; c < list.size(); ++c) {
          const std::string chunk_where = At(At(line_where, "chunks"), c);
          ExpectObject(list[c], chunk_where);
          ExpectKeys(list[c], {{"text", "bounds"}}, chunk_where);
          Chunk* chunk = doc_->make<Chunk>();
          chunk->text = GetText(list[c], "text", u"", chunk_where);
          if (Has(list[c], "bounds") && !list[c].at("bounds").is_null()) {
            chunk->bounds = ToRect(list[c].at("bounds"), At(chunk_where, "bounds"));
          }
          chunk_line->chunks.items.push_back(chunk);
        }
      } else {
        for (const LayoutObject* word : words) {
          Chunk* chunk = doc_->make<Chunk>();
          chunk->text = word->text;
          chunk->bounds = word->bounds;
          chunk_line->chunks.items.push_back(chunk);
        }
      }
      chunks->lines.items.push_back(chunk_line);
    }
  }

  std::vector<LayoutObject*> read_words(const json& line_json, const std::string& where, const ModelObject* paragraph,
                                        LayoutObject* line) {
    std::vector<LayoutObject*> words;
    auto add = [&](const std::u16string& text, bool list_item) {
      Cls cls = list_item ? Cls::LayoutParagraphListItem : Cls::LayoutParagraphWord;
      LayoutObject* word = doc_->make<LayoutObject>(cls);
      word->code = LayoutCodeOf(cls);
      word->ref = paragraph->id;
      word->page_number = line->page_number;
      word->text = text;
      line->children.items.push_back(word);
      words.push_back(word);
      return word;
    };
    if (Has(line_json, "words")) {
      if (Has(line_json, "text")) Fail(where, "give either \"text\" or \"words\"");
      const json& list = Array(line_json, "words", where);
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string word_where = At(At(where, "words"), i);
        ExpectObject(list[i], word_where);
        ExpectKeys(list[i], {{"text", "bounds", "size", "transform", "listItem", "id"}}, word_where);
        LayoutObject* word = add(GetText(list[i], "text", u"", word_where), GetBool(list[i], "listItem", false, word_where));
        word->id = GetInt(list[i], "id", next_id(), word_where);
        read_placement(list[i], word_where, word);
        register_layout(word);
      }
      return words;
    }
    std::u16string text = GetText(line_json, "text", u"", where);
    if (text.empty()) return words;
    if (!line->bounds) Fail(where, "a line given as text needs bounds");
    // Words are the text's pieces up to and including the spaces after them, each as wide
    // as its share of the line.
    const Rect& b = *line->bounds;
    const double unit = b.width / static_cast<double>(text.size());
    size_t start = 0;
    while (start < text.size()) {
      size_t end = start;
      while (end < text.size() && text[end] != u' ') ++end;
      while (end < text.size() && text[end] == u' ') ++end;
      LayoutObject* word = add(text.substr(start, end - start), false);
      word->id = next_id();
      Rect bounds{b.left + unit * static_cast<double>(start), b.top, unit * static_cast<double>(end - start), b.height};
      word->bounds = bounds;
      word->size = Size{static_cast<float>(bounds.width), static_cast<float>(bounds.height)};
      word->transform = Matrix{};
      register_layout(word);
      start = end;
    }
    return words;
  }

  void read_default_section() {
    if (Has(root_, "defaultSection")) {
      const json& j = root_.at("defaultSection");
      if (!j.is_null()) {
        ExpectObject(j, "defaultSection");
        doc_->default_section = read_object(j, "defaultSection", nullptr, 0, "section");
        if (doc_->default_section->cls != Cls::Section) Fail("defaultSection", "expected a section");
      }
      return;
    }
    for (const Node* node : doc_->topic->objects.items) {
      auto object = static_cast<const ModelObject*>(node);
      if (object != nullptr && object->cls == Cls::Section) {
        doc_->default_section = object;
        return;
      }
    }
    ModelObject* section = make_model(Cls::Section);
    section->id = next_id();
    section->to_string = u"Section";
    doc_->default_section = section;
  }

  // Layout objects of a page that show no model object.
  void read_page_objects() {
    const json& pages = Array(root_, "pages", "description");
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].is_null()) continue;
      const json& objects = Array(pages[i], "objects", At("pages", i));
      for (size_t k = 0; k < objects.size(); ++k) {
        read_raw_layout(objects[k], At(At(At("pages", i), "objects"), k), page_objects_[i]);
      }
    }
  }

  void read_raw_layout(const json& j, const std::string& where, LayoutObject* parent) {
    if (j.is_null()) {
      parent->children.items.push_back(nullptr);
      return;
    }
    ExpectObject(j, where);
    ExpectKeys(j, {{"objectType", "bounds", "size", "transform", "id", "ref", "pageNumber", "text", "objects"}}, where);
    int code = GetInt(j, "objectType", 11, where);
    LayoutObject* object = doc_->make<LayoutObject>(LayoutClassForCode(code));
    object->code = code;
    object->id = GetInt(j, "id", next_id(), where);
    object->ref = GetInt(j, "ref", kNoReference, where);
    object->page_number = GetInt(j, "pageNumber", parent->page_number, where);
    object->text = GetText(j, "text", u"", where);
    read_placement(j, where, object);
    parent->children.items.push_back(object);
    register_layout(object);
    const json& children = Array(j, "objects", where);
    for (size_t k = 0; k < children.size(); ++k) read_raw_layout(children[k], At(At(where, "objects"), k), object);
  }

  // Labels of list paragraphs, counted in document order per list and level.
  void number_list_items() {
    std::map<const ModelObject*, std::vector<int>> counters;
    std::set<const ModelObject*> seen;
    std::function<void(const ModelObject*)> visit = [&](const ModelObject* object) {
      if (object == nullptr || !seen.insert(object).second) return;
      if (object->list != nullptr) label(const_cast<ModelObject*>(object), counters[object->list]);
      for (const Node* child : object->objects.items) visit(static_cast<const ModelObject*>(child));
      for (const Node* row : object->rows.items) {
        if (row == nullptr) continue;
        for (const Node* cell : static_cast<const Row*>(row)->cells.items) visit(static_cast<const ModelObject*>(cell));
      }
    };
    visit(doc_->topic);
    if (doc_->default_section != nullptr) visit(doc_->default_section);
  }

  void label(ModelObject* paragraph, std::vector<int>& counters) {
    const std::vector<const TextStyle*>& levels = paragraph->list->list_levels->level_styles;
    counters.resize(levels.size(), 0);
    const size_t level = static_cast<size_t>(paragraph->list_level);
    ++counters[level];
    for (size_t deeper = level + 1; deeper < counters.size(); ++deeper) counters[deeper] = 0;
    if (explicit_labels_.count(paragraph) != 0) return;
    const std::u16string& pattern = levels[level]->label_template;
    std::u16string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
        size_t k = static_cast<size_t>(pattern[i + 1] - u'1');
        if (k <= level) {
          int count = std::max(counters[k], 1);
          text += FormatNumber(levels[k]->start_value + count - 1, levels[k]->format);
        }
        ++i;
      } else {
        text += pattern[i];
      }
    }
    paragraph->list_label = text;
  }

  std::vector<FailureRule> read_failures() {
    std::vector<FailureRule> rules;
    const json& list = Array(root_, "failures", "description");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = At("failures", i);
      const json& j = list[i];
      ExpectObject(j, where);
      ExpectKeys(j, {{"function", "call", "code", "detail", "path", "handler", "position"}}, where);
      FailureRule rule;
      rule.function = GetString(j, "function", "", where);
      if (rule.function.empty()) Fail(where, "a failure needs a \"function\"");
      int nth = GetInt(j, "call", 0, where);
      if (nth < 0) Fail(At(where, "call"), "must be 0 (every call) or more");
      rule.nth = static_cast<uint32_t>(nth);
      rule.failure.code = GetString(j, "code", "", where);
      if (rule.failure.code.empty()) Fail(where, "a failure needs a \"code\"");
      if (Has(j, "detail")) rule.failure.detail = GetString(j, "detail", "", where);
      rule.failure.path = GetText(j, "path", u"", where);
      rule.failure.choice = DefaultHandlerFor(rule.failure.code, rule.failure.detail.has_value());
      if (Has(j, "handler")) {
        if (!ParseHandlerStack(GetString(j, "handler", "", where), &rule.failure.choice.stack)) {
          Fail(At(where, "handler"), "expected \"tarn\", \"exception\" or \"argument\"");
        }
        rule.failure.choice.position = rule.failure.choice.stack == HandlerStack::Tarn ? kTarnCodeHandler : 0;
      }
      rule.failure.choice.position = GetInt(j, "position", rule.failure.choice.position, where);
      if (!ValidHandlerPosition(rule.failure.choice.stack, rule.failure.choice.position)) {
        Fail(At(where, "position"), "no such handler in the set");
      }
      rules.push_back(std::move(rule));
    }
    return rules;
  }

  const json& root_;
  std::shared_ptr<Document> doc_;
  int next_id_ = 1;
  std::vector<LayoutObject*> page_objects_;
  std::map<std::string, ModelObject*> fonts_, templates_, bookmarks_;
  std::map<std::string, const json*> text_style_json_;
  std::map<std::string, const TextStyle*> named_styles_;
  std::map<int, ModelObject*> hyperlinks_, lists_;
  std::map<Cls, std::vector<const ModelObject*>> defined_;
  std::set<const ModelObject*> explicit_labels_;
  const TextStyle* default_style_ = nullptr;
};

}  // namespace

LoadedDescription LoadDescription(const std::string& utf8_json) {
  json root;
  try {
    root = json::parse(utf8_json);
  } catch (const json::exception& e) {
    throw DescriptionError(std::string("not JSON: ") + e.what());
  }
  return Loader(root).load();
}

}  // namespace tarn_engine
