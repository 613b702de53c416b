// The end-to-end scenarios' eyes on the program's frame log
// (app/program/startup/frame_log.h), kept open for a whole scenario: a
// scenario looks many times a second, and on the machines that run it each
// look spawned as processes (tac, awk, grep) cost more than the program's own
// frames.
//
//   tolva_frame_look FRAMES_LOG ANSWER_FILE
//
// Reads one question a line from standard input, fields separated by tabs;
// for each, reads what the log gained since the last question, writes the
// answer to ANSWER_FILE (replacing it) and then "ok" on standard output.
// WIN is an X11 window id, or empty for any window.
//   frames WIN                     the number of frames WIN drew
//   tree WIN                       the node lines of the newest whole tree WIN drew
//   node WIN LABEL ROLE STATE SIZED MATCH
//                                  the first node line of that tree whose label
//                                  is LABEL (MATCH "=") or matches the extended
//                                  regular expression LABEL (MATCH "~"), and,
//                                  each when not empty, whose role is ROLE,
//                                  whose states hold STATE, and (SIZED "1")
//                                  whose width and height are not 0
//   labels WIN ROLE                the labels of its nodes (of role ROLE when
//                                  not empty), one a line
#include <fcntl.h>
#include <regex.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t tab = line.find('\t');
        out.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return out;
        line.remove_prefix(tab + 1);
    }
}

std::string_view field(const std::vector<std::string_view>& f, size_t i) {
    return i < f.size() ? f[i] : std::string_view();
}

// What the log has shown so far, read on from where the last look stopped.
class Log {
public:
    explicit Log(std::string path) : path_(std::move(path)) {}

    void catchUp() {
        if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        char chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) break;
            pending_.append(chunk, size_t(n));
        }
        // Only whole lines; a block is whole once its "end" line is in.
        size_t start = 0;
        for (size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
            take(std::string_view(pending_).substr(start, nl - start));
        pending_.erase(0, start);
    }

    int64_t frames(std::string_view win) const {
        if (win.empty()) return total_;
        const auto it = frames_.find(std::string(win));
        return it == frames_.end() ? 0 : it->second;
    }

    // The newest whole tree that was new, of `win` or of any window.
    const std::vector<std::string>* tree(std::string_view win) const {
        const auto it = trees_.find(std::string(win.empty() ? newestWin_ : win));
        return it == trees_.end() ? nullptr : &it->second;
    }

private:
    void take(std::string_view line) {
        const std::vector<std::string_view> f = fields(line);
        const std::string_view kind = field(f, 0);
        if (kind == "frame") {
            win_ = std::string(field(f, 3));
            fresh_ = field(f, 16) == "new";
            ++total_;
            ++frames_[win_];
            lines_.clear();
        } else if (kind == "node") {
            if (fresh_) lines_.emplace_back(line);
        } else if (kind == "end") {
            if (fresh_) {
                trees_[win_] = std::move(lines_);
                newestWin_ = win_;
            }
            fresh_ = false;
            lines_.clear();
        }
    }

    std::string path_;
    int fd_ = -1;
    std::string pending_;
    int64_t total_ = 0;
    std::map<std::string, int64_t> frames_;
    std::map<std::string, std::vector<std::string>> trees_;
    std::string newestWin_;
    // The block being read.
    std::string win_;
    bool fresh_ = false;
    std::vector<std::string> lines_;
};

bool holdsWord(std::string_view states, std::string_view word) {
    for (size_t at = states.find(word); at != std::string_view::npos;
         at = states.find(word, at + 1)) {
        const bool startsWord = at == 0 || states[at - 1] == ',' || states[at - 1] == ' ';
        const size_t after = at + word.size();
        const bool endsWord =
            after == states.size() || states[after] == ',' || states[after] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

std::string node(const std::vector<std::string>& tree, const std::vector<std::string_view>& q) {
    const std::string label(field(q, 2));
    const std::string_view role = field(q, 3), state = field(q, 4);
    const bool sized = field(q, 5) == "1", pattern = field(q, 6) == "~";
    regex_t re{};
    if (pattern && regcomp(&re, label.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return {};
    std::string found;
    for (const std::string& line : tree) {
        const std::vector<std::string_view> f = fields(line);
        const std::string l(field(f, 8));
        if (pattern ? regexec(&re, l.c_str(), 0, nullptr, 0) != 0 : l != label) continue;
        if (!role.empty() && field(f, 2) != role) continue;
        if (!state.empty() && !holdsWord(field(f, 7), state)) continue;
        if (sized && (std::atof(std::string(field(f, 5)).c_str()) <= 0 ||
                      std::atof(std::string(field(f, 6)).c_str()) <= 0))
            continue;
        found = line + '\n';
        break;
    }
    if (pattern) regfree(&re);
    return found;
}

std::string answer(const Log& log, const std::vector<std::string_view>& q) {
    const std::string_view ask = field(q, 0), win = field(q, 1);
    if (ask == "frames") return std::to_string(log.frames(win)) + '\n';
    const std::vector<std::string>* tree = log.tree(win);
    if (!tree) return {};
    std::string out;
    if (ask == "tree") {
        for (const std::string& line : *tree)
            out += line + '\n';
    } else if (ask == "node") {
        out = node(*tree, q);
    } else if (ask == "labels") {
        const std::string_view role = field(q, 2);
        for (const std::string& line : *tree) {
            const std::vector<std::string_view> f = fields(line);
            if (role.empty() || field(f, 2) == role) out += std::string(field(f, 8)) + '\n';
        }
    }
    return out;
}

bool writeAnswer(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return done == text.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolva_frame_look FRAMES_LOG ANSWER_FILE\n");
        return 2;
    }
    Log log(argv[1]);
    const std::string answerFile = argv[2];
    for (std::string question; std::getline(std::cin, question);) {
        log.catchUp();
        if (!writeAnswer(answerFile, answer(log, fields(question)))) {
            std::perror(answerFile.c_str());
            return 1;
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}
