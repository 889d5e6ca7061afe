#include "core/NumberReader.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string>

namespace velmur {

namespace {

bool readsLikeDefault(const std::istream& is) {
    static const std::ios::fmtflags defaults = std::istream(nullptr).flags();
    return is.flags() == defaults && is.tie() == nullptr && is.getloc() == std::locale::classic();
}

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The number the characters taken spell, as the stream converts them: false when they spell
// none; an overflow gives the largest float of that sign and false.
bool convert(const std::string& text, float& value) {
    // Short plain decimals, nearly all of a save, neither overflow nor underflow.
    const bool plain = text.size() <= 12 && text.find_first_of("eE") == std::string::npos;
    if (plain) {
        const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
        const char* last = text.data() + text.size();
        float parsed = 0.0f;
        const auto result = std::from_chars(first, last, parsed, std::chars_format::fixed);
        if (result.ec == std::errc() && result.ptr == last) {
            value = parsed;
            return true;
        }
    }
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const float parsed = strtof_l(text.c_str(), &end, classic);
    if (end == text.c_str() || *end != '\0') {
        value = 0.0f;
        return false;
    }
    if (std::isinf(parsed)) {
        value = parsed > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

std::istream& readFloat(std::istream& is, float& value) {
    std::streambuf* buffer = is.rdbuf();
    if (!is.good() || buffer == nullptr || !readsLikeDefault(is)) return is >> value;
    using Traits = std::char_traits<char>;
    int c = buffer->sgetc();
    while (c != Traits::eof() && isBlank(c)) c = buffer->snextc();
    if (c == Traits::eof()) {
        is.setstate(std::ios::eofbit | std::ios::failbit);
        return is;
    }
    // The characters the stream's number parser takes: a sign, digits with one point, then an
    // exponent once there are digits.
    std::string text;
    auto take = [&] {
        text.push_back(static_cast<char>(c));
        c = buffer->snextc();
    };
    if (c == '+' || c == '-') take();
    bool digits = false, point = false, exponent = false;
    for (;;) {
        if (isDigit(c)) {
            digits = true;
            take();
        } else if (c == '.' && !point && !exponent) {
            point = true;
            take();
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            take();
            if (c == '+' || c == '-') take();
        } else {
            break;
        }
    }
    std::ios::iostate state = std::ios::goodbit;
    if (!convert(text, value)) state |= std::ios::failbit;
    if (c == Traits::eof()) state |= std::ios::eofbit;
    if (state != std::ios::goodbit) is.setstate(state);
    return is;
}

}  // namespace velmur
