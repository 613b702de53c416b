// Writes the message accessors of the application catalog from its English
// file: one method of `Messages` and one free function per message key, their
// parameters the placeholders in order of first appearance; and, for the
// catalog's tests, a table calling every accessor (app/messages_testing.h).
//
//   tolva_catalog_gen locales/en.json messages.h messages.cpp messages_table.cpp
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/msgfmt/message.h"

namespace {

namespace msgfmt = tolva::platform::msgfmt;

struct Param {
    std::string name;
    bool integer = false;
};

struct Accessor {
    std::string key;
    std::vector<Param> params;
};

[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "catalog_gen: %s\n", why.c_str());
    std::exit(1);
}

bool isKey(const std::string& key) {
    if (key.empty() || key[0] < 'a' || key[0] > 'z') return false;
    for (char c : key) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Placeholder names that C++ reserves get a trailing underscore as parameters.
std::string parameterName(const std::string& name) {
    static const std::set<std::string> reserved = {
        "alignas",   "alignof", "and",    "asm",      "auto",     "bool",      "break",  "case",
        "catch",     "char",    "class",  "const",    "continue", "default",   "delete", "do",
        "double",    "else",    "enum",   "explicit", "export",   "extern",    "false",  "float",
        "for",       "friend",  "goto",   "if",       "inline",   "int",       "long",   "mutable",
        "namespace", "new",     "not",    "or",       "private",  "protected", "public", "register",
        "return",    "short",   "signed", "sizeof",   "static",   "struct",    "switch", "template",
        "this",      "throw",   "true",   "try",      "typedef",  "typename",  "union",  "unsigned",
        "using",     "virtual", "void",   "volatile", "while",    "xor",       "args",   "locale"};
    return reserved.contains(name) ? name + "_" : name;
}

std::string accessorName(const std::string& key) {
    std::string out = key;
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::vector<Accessor> readAccessors(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) stop("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!json.is_object()) stop(path + " is not a JSON object");

    std::vector<Accessor> out;
    std::map<std::string, std::vector<msgfmt::Placeholder>> found;
    for (const auto& [key, value] : json.items()) {
        if (key.starts_with('@')) continue;
        if (!isKey(key)) stop(fmt::format("{}: the key {} is not lowerCamelCase", path, key));
        if (!value.is_string()) stop(fmt::format("{}: {} is not a text", path, key));
        auto placeholders = msgfmt::placeholders(value.get<std::string>());
        if (!placeholders) stop(fmt::format("{}: {}: {}", path, key, placeholders.error().message));
        Accessor a{key, {}};
        for (const auto& p : *placeholders) {
            a.params.push_back({p.name, (p.uses & (msgfmt::kNumber | msgfmt::kPlural)) != 0});
        }
        found[key] = *placeholders;
        out.push_back(std::move(a));
    }

    // Metadata must describe the message's placeholders in the same order.
    for (auto& a : out) {
        auto meta = json.find("@" + a.key);
        if (meta == json.end() || !meta->is_object() || !meta->contains("placeholders")) continue;
        const auto& declared = (*meta)["placeholders"];
        if (!declared.is_object() || declared.size() != a.params.size()) {
            stop(fmt::format("{}: @{} does not list the placeholders of its message", path, a.key));
        }
        std::size_t i = 0;
        for (const auto& [name, info] : declared.items()) {
            auto& param = a.params[i++];
            const auto type = info.is_object() ? info.value("type", "") : "";
            if (name != param.name || (type != "int" && type != "String")) {
                stop(fmt::format("{}: @{}: placeholder {} does not match its message", path, a.key,
                                 name));
            }
            if (param.integer && type != "int") {
                stop(fmt::format("{}: @{}: {} is a number in the message", path, a.key, name));
            }
            param.integer = type == "int";
        }
    }
    for (const auto& [key, value] : json.items()) {
        if (key.starts_with("@@") || !key.starts_with('@')) continue;
        if (!found.contains(key.substr(1))) stop(fmt::format("{}: {} names no message", path, key));
    }
    return out;
}

std::string parameters(const Accessor& a) {
    std::string out;
    for (const auto& p : a.params) {
        if (!out.empty()) out += ", ";
        out += p.integer ? "std::int64_t " : "std::string_view ";
        out += parameterName(p.name);
    }
    return out;
}

std::string arguments(const Accessor& a) {
    std::string out;
    for (const auto& p : a.params) {
        if (!out.empty()) out += ", ";
        out += parameterName(p.name);
    }
    return out;
}

std::string header(const std::vector<Accessor>& accessors) {
    std::string methods, functions;
    for (const auto& a : accessors) {
        const auto name = accessorName(a.key);
        methods += fmt::format("    std::string {}({}) const;\n", name, parameters(a));
        functions += fmt::format("std::string {}({});\n", name, parameters(a));
    }
    return fmt::format(R"(// Generated from locales/en.json by tolva_catalog_gen; do not edit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolva::app {{

// The application's messages in one locale ("" is English).
class Messages {{
public:
    explicit Messages(std::string locale = {{}}) : locale_(std::move(locale)) {{}}
    const std::string& locale() const {{ return locale_; }}

{}
private:
    std::string locale_;
}};

// The messages in the current interface locale.
{}
}}  // namespace tolva::app
)",
                       methods, functions);
}

std::string source(const std::vector<Accessor>& accessors) {
    std::string out = R"(// Generated from locales/en.json by tolva_catalog_gen; do not edit.
#include "app/messages.h"

#include <array>

#include "app/catalog.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app {

using platform::msgfmt::Arg;

)";
    for (const auto& a : accessors) {
        const auto name = accessorName(a.key);
        std::string args;
        for (const auto& p : a.params) {
            if (!args.empty()) args += ", ";
            args += fmt::format("Arg{{\"{}\", {}}}", p.name, parameterName(p.name));
        }
        if (a.params.empty()) {
            out += fmt::format(
                "std::string Messages::{}() const {{ return catalog().format(locale_, \"{}\"); "
                "}}\n",
                name, a.key);
        } else {
            out += fmt::format(
                "std::string Messages::{}({}) const {{\n"
                "    const std::array args = {{{}}};\n"
                "    return catalog().format(locale_, \"{}\", args);\n}}\n",
                name, parameters(a), args, a.key);
        }
        out += fmt::format(
            "std::string {}({}) {{ return Messages(platform::msgfmt::currentLocale()).{}({}); "
            "}}\n\n",
            name, parameters(a), name, arguments(a));
    }
    return out + "}  // namespace tolva::app\n";
}

// Every accessor in both shapes, called with a sample argument per parameter.
std::string table(const std::vector<Accessor>& accessors) {
    std::string out = R"(// Generated from locales/en.json by tolva_catalog_gen; do not edit.
#include "app/messages_testing.h"

namespace tolva::app {
namespace {

const MessageAccessor kAccessors[] = {
)";
    for (const auto& a : accessors) {
        std::string samples;
        for (const auto& p : a.params) {
            if (!samples.empty()) samples += ", ";
            samples += p.integer ? "2" : "\"x\"";
        }
        out += fmt::format(
            "    {{\"{}\", [](const Messages& m) {{ return m.{}({}); }}, [] {{ return {}({}); "
            "}}}},\n",
            a.key, accessorName(a.key), samples, accessorName(a.key), samples);
    }
    return out + R"(};

}  // namespace

std::span<const MessageAccessor> messageAccessors() {
    return kAccessors;
}

}  // namespace tolva::app
)";
}

// Rewrites `path` only when its text changes, so dependents are not rebuilt for nothing.
void write(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) stop("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        stop("usage: tolva_catalog_gen en.json messages.h messages.cpp messages_table.cpp");
    const auto accessors = readAccessors(argv[1]);
    write(argv[2], header(accessors));
    write(argv[3], source(accessors));
    write(argv[4], table(accessors));
    return 0;
}
