#include "core/TextOutput.h"

#include <utility>

namespace velmur {

TextOutput::TextOutput(size_t expected) : std::ostream(nullptr) {
    buffer.text.reserve(expected);
    rdbuf(&buffer);
}

std::string TextOutput::take() {
    std::string text = std::move(buffer.text);
    buffer.text.clear();
    // Reserved room the text did not use would stay allocated as long as the text is kept.
    if (text.capacity() - text.size() > text.size() / 8) text.shrink_to_fit();
    return text;
}

TextOutput::Buffer::int_type TextOutput::Buffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        text.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize TextOutput::Buffer::xsputn(const char* s, std::streamsize n) {
    text.append(s, static_cast<size_t>(n));
    return n;
}

}  // namespace velmur
