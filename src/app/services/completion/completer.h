#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/completion/lex_cache.h"
#include "app/services/completion/word_list.h"
#include "app/services/symbols/doc_table.h"
#include "editor/edit/completion.h"
#include "editor/state.h"
#include "platform/ui/event.h"

// Word completion of one window: the editor's requests answered with the
// words of the document and of the window's other text tabs that hold the
// typed prefix as a subsequence; automatic requests stay quiet in comments,
// Markdown, untyped buffers and with the setting off. UI thread; the words
// of a document above 128 KiB are scanned on a background task.
namespace tolva::app::completion {

// Texts above this are scanned off the UI thread.
inline constexpr int64_t kForegroundWordText = int64_t(128) << 10;

// What completion keeps of one document.
struct DocWords {
    // None until first needed; replaced when found stale.
    std::shared_ptr<const WordList> words;
    // A background scan of the document runs.
    bool scanning = false;
    // The request kept while that scan runs, to repeat once it ends.
    std::optional<editor::CompletionRequest> asked;
    LexCache lex;
};

// The words of a window's other text tabs.
struct TabWords {
    // The lists it was built from, in tab order.
    std::vector<std::shared_ptr<const WordList>> lists;
    // Their distinct words, the first list's first, each in its own order.
    std::vector<std::string> words;
    std::unordered_set<std::string> has;
};

class Completer : public std::enable_shared_from_this<Completer> {
public:
    // Where answers go; unset: the document's `ShowCompletions`.
    using Show = std::function<void(Doc&, int64_t start, std::vector<editor::Completion>)>;

    explicit Completer(std::weak_ptr<App> app, Show show = {})
        : app_(std::move(app)), show_(std::move(show)) {}

    // The answer to the editor's request, through `ShowCompletions`.
    void complete(Doc& d, const editor::CompletionRequest& r);
    // Every input event of the document's editor, before the editor: typing
    // the last character of a word known elsewhere closes the menu.
    void typing(Doc& d, const platform::ui::Event& e);
    // The document's word list as it is now (the old one while a scan runs).
    std::shared_ptr<const WordList> wordList(Doc& d);
    // The words of the window's text tabs other than `d`.
    const TabWords& otherWords(Doc& d);

    // What is kept of `d`, for tests.
    DocWords& state(Doc& d) { return docs_.of(d); }

private:
    void scanned(Doc& d, std::shared_ptr<const WordList> list);
    void show(Doc& d, int64_t start, std::vector<editor::Completion> items);

    std::weak_ptr<App> app_;
    Show show_;
    symbols::DocTable<DocWords> docs_;
    std::shared_ptr<const TabWords> others_;
};

// A buffer typing may open completions in: it has a language other than
// Markdown and at most 4 MiB of text.
bool completesTyping(editor::Buffer& b);

// Whether the word before the head of every selection is `prefix`.
bool sameWords(editor::State& st, std::string_view prefix);

}  // namespace tolva::app::completion
