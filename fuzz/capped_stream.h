// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An output stream that holds at most `limit` characters and then refuses more, as a full
// disk or a closed pipe does: the stream goes bad and the writer must notice.

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

namespace corvane::fuzzing {

class CappedBuffer : public std::streambuf {
public:
    explicit CappedBuffer(std::size_t limit) : limit_(limit) {}

    const std::string& text() const { return text_; }
    bool refused() const { return refused_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (text_.size() >= limit_) {
            refused_ = true;
            return traits_type::eof();
        }
        text_.push_back(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::size_t room = limit_ - text_.size();
        const auto taken = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
        text_.append(s, taken);
        if (taken < static_cast<std::size_t>(n)) {
            refused_ = true;
        }
        return static_cast<std::streamsize>(taken);
    }

private:
    std::size_t limit_;
    std::string text_;
    bool refused_ = false;
};

} // namespace corvane::fuzzing
