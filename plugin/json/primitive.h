#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace json {

// Base of every JSON value. The three virtual slots keep this order: destructor, Write,
// WriteIndented.
class Primitive {
public:
    virtual ~Primitive() = default;

    // Compact text, no white space.
    virtual void Write(std::ostream& os) const = 0;

    // Indented text; indent precedes the lines of this value's own level.
    virtual void WriteIndented(std::ostream& os, const std::string& indent) const = 0;

    // Only the indented writer uses it; it is always a single line feed.
    std::string_view LineBreak() const { return lineBreak_; }

protected:
    Primitive() = default;
    Primitive(const Primitive&) = default;
    Primitive& operator=(const Primitive&) = default;

private:
    std::string_view lineBreak_ = "\n";
};

} // namespace json
