#include "app/services/git/cat_file.h"

#include <charconv>

#include "app/services/git/git.h"

namespace tolva::app::git {
namespace {

std::string nulTerminated(const std::vector<std::string>& requests) {
    std::string input;
    for (const auto& s : requests) {
        input += s;
        input += '\0';
    }
    return input;
}

// Reads git's answers one request at a time from the front of an answer.
class Answers {
public:
    explicit Answers(std::string_view answer) : rest_(answer) {}

    // Consumes "<request> missing\n" or "<request> ambiguous\n" when that is what
    // comes next: the request is known, so its own line breaks do not matter.
    bool skipNotFound(std::string_view request) {
        for (std::string_view word : {" missing\n", " ambiguous\n"}) {
            if (rest_.size() >= request.size() + word.size() && rest_.starts_with(request) &&
                rest_.substr(request.size(), word.size()) == word) {
                rest_.remove_prefix(request.size() + word.size());
                return true;
            }
        }
        return false;
    }

    // The next header line without its "\n"; none when no line is left.
    std::optional<std::string_view> line() {
        auto end = rest_.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view l = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return l;
    }

    // `size` content bytes and the "\n" after them; none when they are not
    // all there.
    std::optional<std::string_view> content(uint64_t size) {
        if (size >= rest_.size() || rest_[size] != '\n') return std::nullopt;
        std::string_view c = rest_.substr(0, size);
        rest_.remove_prefix(size + 1);
        return c;
    }

private:
    std::string_view rest_;
};

std::optional<uint64_t> decimal(std::string_view s) {
    uint64_t v = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || err != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

Result<std::string> batch(std::string_view dir, const std::vector<std::string>& requests,
                          std::string_view format) {
    return gitWith(dir, nulTerminated(requests), {"cat-file", "-z", std::string(format)});
}

}  // namespace

std::vector<GitObject> parseBatch(std::string_view answer,
                                  const std::vector<std::string>& requests) {
    std::vector<GitObject> out(requests.size());
    Answers a(answer);
    for (size_t i = 0; i < requests.size(); ++i) {
        if (a.skipNotFound(requests[i])) continue;
        auto header = a.line();
        if (!header) break;
        // "<name> <type> <size>": exactly two single spaces. Any other line
        // ("<name> missing" for a name git printed otherwise) has no content
        // behind it, so only its own object stays empty.
        auto s1 = header->find(' ');
        auto s2 = s1 == std::string_view::npos ? s1 : header->find(' ', s1 + 1);
        if (s2 == std::string_view::npos || header->find(' ', s2 + 1) != std::string_view::npos ||
            s1 == 0 || s2 == s1 + 1)
            continue;
        auto size = decimal(header->substr(s2 + 1));
        if (!size) break;
        auto text = a.content(*size);
        if (!text) break;
        out[i] = GitObject{std::string(header->substr(0, s1)), std::string(*text)};
    }
    return out;
}

std::vector<std::string> parseBatchCheck(std::string_view answer,
                                         const std::vector<std::string>& requests) {
    std::vector<std::string> out(requests.size());
    Answers a(answer);
    for (size_t i = 0; i < requests.size(); ++i) {
        if (a.skipNotFound(requests[i])) continue;
        auto field = a.line();
        if (!field) break;
        if (field->empty() || field->find(' ') != std::string_view::npos) continue;
        out[i] = std::string(*field);
    }
    return out;
}

std::vector<GitObject> catObjects(std::string_view dir, const std::vector<std::string>& requests) {
    if (requests.empty()) return {};
    auto answer = batch(dir, requests, "--batch");
    if (!answer) return std::vector<GitObject>(requests.size());
    return parseBatch(*answer, requests);
}

std::vector<std::string> catFiles(std::string_view dir, const std::vector<std::string>& requests) {
    std::vector<std::string> texts;
    for (auto& o : catObjects(dir, requests))
        texts.push_back(std::move(o.text));
    return texts;
}

std::vector<std::string> catObjectIDs(std::string_view dir,
                                      const std::vector<std::string>& requests) {
    if (requests.empty()) return {};
    auto answer = batch(dir, requests, "--batch-check=%(objectname)");
    if (!answer) return std::vector<std::string>(requests.size());
    return parseBatchCheck(*answer, requests);
}

std::vector<std::optional<int64_t>> catObjectSizes(std::string_view dir,
                                                   const std::vector<std::string>& requests) {
    std::vector<std::optional<int64_t>> sizes(requests.size());
    if (requests.empty()) return sizes;
    auto answer = batch(dir, requests, "--batch-check=%(objectsize)");
    if (!answer) return sizes;
    auto fields = parseBatchCheck(*answer, requests);
    for (size_t i = 0; i < fields.size(); ++i) {
        auto v = decimal(fields[i]);
        if (v && *v <= static_cast<uint64_t>(INT64_MAX)) sizes[i] = static_cast<int64_t>(*v);
    }
    return sizes;
}

}  // namespace tolva::app::git
