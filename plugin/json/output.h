#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>

namespace json::detail {

// Writes straight into the stream's buffer under one sentry per value, the way a formatted
// output function does: nothing is written to a stream that is not good, and a short write
// sets badbit.
class Output {
public:
    explicit Output(std::ostream& os) : os_(os), sentry_(os), buffer_(sentry_ ? os.rdbuf() : nullptr) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool Good() const { return buffer_ != nullptr; }

    void Put(char c)
    {
        if (buffer_ && buffer_->sputc(c) == std::streambuf::traits_type::eof())
            Fail();
    }

    void Write(const char* text, std::size_t length)
    {
        if (buffer_ && length != 0 &&
            buffer_->sputn(text, static_cast<std::streamsize>(length)) != static_cast<std::streamsize>(length))
            Fail();
    }

    template <std::size_t N>
    void Literal(const char (&text)[N])
    {
        Write(text, N - 1);
    }

private:
    void Fail()
    {
        buffer_ = nullptr;
        os_.setstate(std::ios_base::badbit);
    }

    std::ostream& os_;
    std::ostream::sentry sentry_;
    std::streambuf* buffer_;
};

} // namespace json::detail
