#include "page_tree.h"

#include "json/dictionary.h"

#include <random>
#include <string>

namespace {

const wchar_t* const kWords[] = {
    L"the",     L"quarterly", L"report",   L"shows",   L"r\xe9sum\xe9", L"\"quoted\"", L"path\\to\\file",
    L"caf\xe9", L"\x20ac" L"12.50", L"na\xefve", L"tab\there", L"line\nbreak", L"\xd83d\xde00",
    L"Stra\xdf" L"e", L"figure",  L"12",        L"and",     L"margin",      L"\x2014",     L"overview",
};

std::wstring Sentence(std::mt19937& random, int words)
{
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::wstring text;
    for (int i = 0; i < words; ++i) {
        if (i != 0)
            text += L' ';
        text += kWords[pick(random)];
    }
    return text;
}

std::shared_ptr<json::Array> Rect(std::mt19937& random)
{
    std::uniform_real_distribution<double> coordinate(0.0, 600.0);
    std::uniform_real_distribution<double> extent(1.0, 200.0);
    const double x = coordinate(random);
    const double y = coordinate(random);
    auto rect = std::make_shared<json::Array>();
    rect->Add(x);
    rect->Add(y);
    rect->Add(x + extent(random));
    rect->Add(y + extent(random));
    return rect;
}

std::shared_ptr<json::Dictionary> Span(std::mt19937& random)
{
    auto style = std::make_shared<json::Dictionary>();
    style->Set(L"font", L"Source Serif");
    style->Set(L"size", 10.5);
    style->Set(L"bold", false);
    style->Set(L"italic", (random() & 3) == 0);
    auto span = std::make_shared<json::Dictionary>();
    span->Set(L"type", L"span");
    span->Set(L"rect", Rect(random));
    span->Set(L"text", Sentence(random, 8));
    span->Set(L"style", style);
    return span;
}

std::shared_ptr<json::Dictionary> Paragraph(std::mt19937& random)
{
    auto contents = std::make_shared<json::Array>();
    for (int i = 0; i < 3; ++i)
        contents->Add(Span(random));
    auto paragraph = std::make_shared<json::Dictionary>();
    paragraph->Set(L"type", L"paragraph");
    paragraph->Set(L"rect", Rect(random));
    paragraph->Set(L"contents", contents);
    return paragraph;
}

std::shared_ptr<json::Dictionary> Graphic(std::mt19937& random)
{
    auto matrix = std::make_shared<json::Array>();
    for (double entry : {0.866, 0.5, -0.5, 0.866, 120.25, 48.0})
        matrix->Add(entry);
    auto graphic = std::make_shared<json::Dictionary>();
    graphic->Set(L"type", L"graphic");
    graphic->Set(L"rect", Rect(random));
    graphic->Set(L"matrix", matrix);
    graphic->Set(L"annotID", static_cast<int>(random() % 1000));
    graphic->Set(L"altText", Sentence(random, 4));
    return graphic;
}

} // namespace

std::shared_ptr<json::Array> MakePageTree(int pages, int elementsPerPage)
{
    std::mt19937 random(12);
    auto tree = std::make_shared<json::Array>();
    for (int number = 1; number <= pages; ++number) {
        auto properties = std::make_shared<json::Dictionary>();
        properties->Set(L"pageNumber", number);
        properties->Set(L"rotation", 0);
        properties->Set(L"width", 612.0);
        properties->Set(L"height", 792.0);
        auto elements = std::make_shared<json::Array>();
        for (int i = 0; i < elementsPerPage; ++i)
            elements->Add(i % 5 == 4 ? Graphic(random) : Paragraph(random));
        auto page = std::make_shared<json::Dictionary>();
        page->Set(L"properties", properties);
        page->Set(L"elements", elements);
        tree->Add(page);
    }
    return tree;
}
