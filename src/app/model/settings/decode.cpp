// The reader walks the file's members in order through the JSON library's
// event interface, so that duplicate and differently cased keys are seen as
// written (an object built first would fold them) and the first wrong-typed
// value can stop the walk with everything before it applied.

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/model/settings/codec.h"
#include "app/model/settings/fields.h"
#include "base/nul_byte.h"

namespace tolva::app {

namespace {

using detail::JsonValue;
using Kind = JsonValue::Kind;
using Json = nlohmann::json;

// Containers a member's value may nest before the rest is `deep`: a key
// change list (list, object, list of strings) needs three.
constexpr size_t kMaxNesting = 3;

class Walker {
public:
    explicit Walker(Settings& s) : s_(s) {}

    bool null() { return scalar(JsonValue{}); }
    bool boolean(bool b) {
        JsonValue v;
        v.kind = Kind::boolean;
        v.boolean = b;
        return scalar(std::move(v));
    }
    bool number_integer(Json::number_integer_t n) {
        JsonValue v;
        v.kind = Kind::integer;
        v.integer = n;
        return scalar(std::move(v));
    }
    bool number_unsigned(Json::number_unsigned_t n) {
        JsonValue v;
        v.kind = Kind::natural;
        v.natural = n;
        return scalar(std::move(v));
    }
    bool number_float(Json::number_float_t d, const Json::string_t& text) {
        JsonValue v;
        v.kind = Kind::real;
        v.real = d;
        v.text = text;
        return scalar(std::move(v));
    }
    bool string(Json::string_t& text) {
        JsonValue v;
        v.kind = Kind::string;
        v.text = std::move(text);
        return scalar(std::move(v));
    }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return open(Kind::object); }
    bool start_array(std::size_t) { return open(Kind::list); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        if (depth_ == 1) {
            field_ = detail::fieldNamed(detail::settingsFields(), name);
            if (name == "terminal_font") terminalFont_ = true;
            if (name == "terminal_font_size") terminalFontSize_ = true;
            if (field_ != nullptr && field_->key == "terminal_split") terminalSplit_ = true;
            key_ = std::move(name);
        } else if (building()) {
            open_.back()->keys.push_back(std::move(name));
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The library's texts start with its own tag in brackets.
        std::string_view what = e.what();
        if (what.starts_with('[')) {
            if (auto cut = what.find("] "); cut != std::string_view::npos)
                what.remove_prefix(cut + 2);
        }
        error_ = std::string(what);
        return false;
    }

    const std::optional<std::string>& error() const { return error_; }
    bool terminalFont() const { return terminalFont_; }
    bool terminalFontSize() const { return terminalFontSize_; }
    bool terminalSplit() const { return terminalSplit_; }

private:
    // Inside a known member's value, within the nesting kept.
    bool building() const { return field_ != nullptr && skipFrom_ == 0 && depth_ >= 2; }

    bool stop(std::string why) {
        error_ = std::move(why);
        return false;
    }

    bool open(Kind kind) {
        if (depth_ == 0) {
            if (kind != Kind::object) return stop("the settings are not a JSON object");
            depth_ = 1;
            return true;
        }
        ++depth_;
        if (field_ == nullptr || skipFrom_ != 0) return true;
        if (depth_ == 2) {
            value_ = JsonValue{};
            value_.kind = kind;
            open_.assign(1, &value_);
            return true;
        }
        JsonValue child;
        if (open_.size() >= kMaxNesting) {
            skipFrom_ = depth_;
            child.kind = Kind::deep;
            open_.back()->items.push_back(std::move(child));
            return true;
        }
        child.kind = kind;
        auto& items = open_.back()->items;
        items.push_back(std::move(child));
        open_.push_back(&items.back());
        return true;
    }

    bool close() {
        if (depth_ == 1) {
            depth_ = 0;
            return true;
        }
        if (field_ != nullptr) {
            if (skipFrom_ == depth_)
                skipFrom_ = 0;
            else if (skipFrom_ == 0)
                open_.pop_back();
        }
        --depth_;
        return depth_ == 1 ? finish() : true;
    }

    bool scalar(JsonValue v) {
        if (depth_ == 0) return stop("the settings are not a JSON object");
        if (field_ == nullptr || skipFrom_ != 0) return true;
        if (depth_ == 1) {
            value_ = std::move(v);
            return finish();
        }
        open_.back()->items.push_back(std::move(v));
        return true;
    }

    // The member's value is complete: store it.
    bool finish() {
        if (field_ == nullptr) return true;
        auto bad = field_->read(s_, value_);
        value_ = JsonValue{};
        open_.clear();
        if (bad) return stop(fmt::format("\"{}\": {}", key_, *bad));
        return true;
    }

    Settings& s_;
    // Containers open around the current event; the settings object is 1.
    size_t depth_ = 0;
    // The current member's key, its field (none: unknown, skipped) and value.
    std::string key_;
    const detail::SettingsField* field_ = nullptr;
    JsonValue value_;
    // The containers of `value_` being filled, outermost first.
    std::vector<JsonValue*> open_;
    // The depth of the `deep` container being skipped; 0 for none.
    size_t skipFrom_ = 0;
    bool terminalFont_ = false;
    bool terminalFontSize_ = false;
    bool terminalSplit_ = false;
    std::optional<std::string> error_;
};

}  // namespace

DecodedSettings decodeSettings(std::string_view bytes) {
    DecodedSettings out;
    if (auto nul = nulByteError(bytes)) {
        out.err = Error{fmt::format("settings.json: {}", *nul)};
        return out;
    }
    Walker walker(out.set);
    const bool read = Json::sax_parse(bytes.begin(), bytes.end(), &walker,
                                      Json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/false);
    if (!read || walker.error()) {
        out.err = Error{fmt::format("settings.json: {}",
                                    walker.error().value_or("the file could not be read"))};
        return out;
    }
    if (!walker.terminalFont()) out.set.TerminalFont = out.set.ContentFont;
    if (!walker.terminalFontSize()) out.set.TerminalFontSize = out.set.FontSize;
    // The writer leaves a split of 0 out, so a file without one reads as 0
    // (which the repairs make 68) and writes back to the same bytes.
    if (!walker.terminalSplit()) out.set.TerminalSplit = 0;
    return out;
}

}  // namespace tolva::app
