#pragma once

#include <cstdint>
#include <functional>
#include <streambuf>

namespace velmur {

// A stream buffer that passes every byte on to another and tells how many went through, once
// every step bytes: the progress of a long write whose size is not known beforehand.
class ProgressOutput : public std::streambuf {
public:
    ProgressOutput(std::streambuf* target, std::function<void(uint64_t)> report,
                   uint64_t step = uint64_t(1) << 20)
        : target(target), report(std::move(report)), step(step), next(step) {}

    uint64_t written() const { return count; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (traits_type::eq_int_type(target->sputc(traits_type::to_char_type(c)),
                                     traits_type::eof()))
            return traits_type::eof();
        passed(1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::streamsize put = target->sputn(s, n);
        if (put > 0) passed(uint64_t(put));
        return put;
    }
    int sync() override { return target->pubsync(); }

private:
    void passed(uint64_t n) {
        count += n;
        if (count < next || !report) return;
        next = count + step;
        report(count);
    }

    std::streambuf* target;
    std::function<void(uint64_t)> report;
    uint64_t step;
    uint64_t next;
    uint64_t count = 0;
};

}  // namespace velmur
