/*
 * Turns a settings record into the JSON text of its file. The encoder walks the shared field table
 * in order, and each row's write function drives the writer, which appends to one string and
 * derives commas and tabs from a stack of entry counts, one per open container. An unwritable
 * value only lowers a flag, so the walk runs on and the flag decides at the end.
 */
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/model/settings/codec.h"
#include "app/model/settings/fields.h"
#include "platform/encoding/codec.h"

namespace tolva::app {

namespace detail {

void JsonWriter::entry() {
    // The key has already been counted and indented, so its value must stay on that line and add
    // nothing to the count.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // The outermost value has no container around it, hence no comma, newline or tab.
    if (counts_.empty()) return;
    if (counts_.back()++ > 0) out_ += ',';
    out_ += '\n';
    out_.append(counts_.size(), '\t');
}

void JsonWriter::key(std::string_view name) {
    entry();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
    entry();
    quoted(text);
}

void JsonWriter::quoted(std::string_view text) {
    if (!platform::encoding::isUtf8(text)) {
        ok_ = false;
        return;
    }
    // The library's escaping: quotes, backslashes and control characters;
    // everything else, "<" and "&" included, as it is.
    out_ += nlohmann::json(text).dump();
}

void JsonWriter::boolean(bool b) {
    entry();
    out_ += b ? "true" : "false";
}

void JsonWriter::integer(int64_t n) {
    entry();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

void JsonWriter::real(float f) {
    entry();
    if (!std::isfinite(f)) {
        ok_ = false;
        return;
    }
    // The shortest text that reads back to `f`; plain digits unless the
    // number is very large or very small.
    const float magnitude = std::fabs(f);
    // Zero lies below 1e-6 and needs its own test to stay in plain digits. So 13.5 gives "13.5",
    // while 1e21 goes to the exponent form.
    const auto format = magnitude == 0 || (magnitude >= 1e-6f && magnitude < 1e21f)
                            ? std::chars_format::fixed
                            : std::chars_format::scientific;
    char buf[64];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, f, format).ptr);
}

void JsonWriter::beginList() {
    entry();
    out_ += '[';
    counts_.push_back(0);
}

void JsonWriter::beginObject() {
    entry();
    out_ += '{';
    counts_.push_back(0);
}

void JsonWriter::end(char bracket) {
    const int count = counts_.back();
    // Popping comes before indenting: the depth is then the parent's, which puts the bracket under
    // the line that opened the container.
    counts_.pop_back();
    if (count > 0) {
        out_ += '\n';
        out_.append(counts_.size(), '\t');
    }
    out_ += bracket;
}

}  // namespace detail

Result<std::string> encodeSettings(const Settings& s) {
    detail::JsonWriter w;
    w.beginObject();
    for (const auto& f : detail::settingsFields()) {
        // A skipped field must be left out before its key is written, since a key obliges a value
        // to follow.
        if (f.written != nullptr && !f.written(s)) continue;
        w.key(f.key);
        f.write(s, w);
    }
    w.endObject();
    if (!w.ok())
        return fail("the settings hold a text that is not UTF-8 or a number that is not finite");
    w.text() += '\n';
    return std::move(w.text());
}

}  // namespace tolva::app
