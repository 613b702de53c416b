/*
 * Tests the reload check against real files in a temporary folder. The fixture replaces the
 * background runner with a queue, so a test decides when the step runs and when its continuation
 * does, and can change files or documents in between. Table-driven cases cover what a reload
 * replaces and what it must leave alone; others cover the folding of requests and the wait for a
 * file to stand still. A random run then mixes such events and checks the bookkeeping after each
 * step.
 */
#include "app/services/reload/reload.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/opening/open.h"
#include "app/services/saving/save.h"
#include "base/random_testing.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;
using platform::shell::Continuation;
using platform::shell::Step;

void spitReload(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next stamp is taken.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the file's modification time (nanoseconds since the epoch).
void touchReload(const fs::path& p, int64_t nanos) {
    // UTIME_OMIT leaves the access time alone. The second entry splits the nanoseconds: 1500000000
    // becomes 1 s and 500000000 ns.
    timespec times[2] = {{0, UTIME_OMIT}, {nanos / 1000000000, nanos % 1000000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// A temporary folder, a window of the fake workspace, and a background
// runner the test drives: each check waits until the test runs its step and
// then its continuation.
class Reloading : public ::testing::Test {
public:
    // Replaces the slots that would reach threads, pauses or dialogs; the recorded calls let tests
    // count base reads, errors and questions.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-reload-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ws.services->reload.background = [this](App&, Step step) {
            steps.push_back(std::move(step));
        };
        // No pause: the two examinations follow each other at once, which is enough for files the
        // test has finished writing.
        ws.services->reload.settle = [] {};
        ws.services->open.readBases = [this](App&, const std::vector<std::shared_ptr<Doc>>& docs) {
            baseReads.push_back(docs.size());
        };
        ws.services->open.showError = [this](App&, std::string title, std::string detail) {
            errors.push_back(title + " | " + detail);
        };
        // The question is recorded but its callback is dropped, so a save that asks stays
        // unanswered.
        ws.services->save.messageBox = [this](App&, platform::ui::widgets::MessageBox box,
                                              std::function<void(Result<int>)>) {
            boxes.push_back(box.message);
        };
    }
    void TearDown() override {
        std::error_code ec;
        // The error code overload keeps a failed clean-up from throwing out of the tear-down.
        fs::remove_all(dir_, ec);
    }

    std::string file(const std::string& name, const std::string& bytes) {
        auto p = dir_ / name;
        spitReload(p, bytes);
        return p.string();
    }
    // A document opened from `path` as opening does (stamp of the file).
    std::shared_ptr<Doc> openDoc(const std::string& path, const FileEncoding* enc = nullptr) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (enc) bytes = enc->decode(bytes).text;
        auto d = ws.w->addDoc(newDocWithStamp(path, bytes, stampOf(path)));
        d->enc = enc;
        return d;
    }
    // Runs the oldest check to its end; false when none was started.
    bool runCheck() {
        if (steps.empty()) return false;
        // Taken off the queue before it runs, because the continuation may push the next check.
        Step step = std::move(steps.front());
        steps.pop_front();
        Continuation then = step();
        if (then) then();
        return true;
    }
    // Runs checks until none is left; how many ran.
    int runAll() {
        // Follow-up checks started by a continuation count too, so 1 means that no second check
        // was asked for.
        int n = 0;
        while (runCheck())
            ++n;
        return n;
    }

    fs::path dir_;
    fake::Workspace ws;
    std::deque<Step> steps;
    std::vector<size_t> baseReads;
    std::vector<std::string> errors, boxes;
};

std::string reloadedText(Doc& d) {
    return d.state.Document->String();
}

TEST_F(Reloading, ACleanDocumentTakesTheFilesNewContentAsOneUndoableEdit) {
    struct Case {
        const char* label;
        std::string before;           // file bytes when opened
        const char* encoding;         // the document's encoding, none for UTF-8
        std::string after;            // file bytes when checked
        std::string text;             // the document's text afterwards
        std::string_view encodingTo;  // its encoding afterwards
        std::string_view ending;      // its line ending afterwards
    };
    // ASCII bytes read the same in GBK and UTF-8, so the document's GBK stays; a byte order mark
    // overrides the encoding and is left out of the text. In the CRLF and CR rows the text holds
    // plain \n, and the file's ending is kept apart from it.
    const Case cases[] = {
        {"new text", "old\n", nullptr, "newer text\n", "newer text\n", "UTF-8", "\n"},
        {"GBK stays for ASCII", "\xC4\xE3\xBA\xC3\n", "GBK", "plain\n", "plain\n", "GBK", "\n"},
        {"a mark decides", "abc\n", nullptr, "\xEF\xBB\xBFmarked\n", "marked\n", "UTF-8 with BOM",
         "\n"},
        {"CRLF now", "a\nb\n", nullptr, "a\r\nb\r\nc", "a\nb\nc", "UTF-8", "\r\n"},
        {"CR only", "a\nb\n", nullptr, "x\ry\r", "x\ny\n", "UTF-8", "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = file(std::string(c.label) + ".txt", c.before);
        auto d = openDoc(path, c.encoding ? encodingNamed(c.encoding) : nullptr);
        const std::string old = reloadedText(*d);
        spitReload(path, c.after);
        reloadChanged(*ws.w);
        EXPECT_EQ(runAll(), 1);
        EXPECT_EQ(reloadedText(*d), c.text);
        ASSERT_NE(d->enc, nullptr);
        EXPECT_EQ(d->enc->name, c.encodingTo);
        EXPECT_EQ(d->lineEnding(), c.ending);
        EXPECT_FALSE(d->dirty());
        EXPECT_EQ(d->disk, stampOf(path));
        EXPECT_FALSE(ws.w->reloading);
        // One Undo must bring back the whole earlier text, which shows that the reload was a
        // single edit.
        ASSERT_TRUE(d->state.Document->Undo());
        EXPECT_EQ(reloadedText(*d), old);
        // Leaving it in the window would put it into the next case's check as well.
        ws.w->take(d);
    }
}

TEST_F(Reloading, DocumentsTheCheckMustLeaveAlone) {
    // Each case changes the document or its file after it was opened and
    // before the check's results arrive; the document keeps its text.
    struct Case {
        const char* label;
        // `before` runs ahead of the request, `during` between the background step and its
        // continuation, where a record may already exist but is not yet applied.
        std::function<void(Reloading&, const std::shared_ptr<Doc>&, const std::string&)> before;
        std::function<void(Reloading&, const std::shared_ptr<Doc>&, const std::string&)> during;
        std::string text;  // afterwards
    };
    const Case cases[] = {
        {"dirty",
         [](Reloading&, const std::shared_ptr<Doc>& d, const std::string& p) {
             // The check still reads the file; the record is refused on arrival because the
             // document is dirty.
             d->state.Document->Set("mine\n");
             spitReload(p, "theirs\n");
         },
         {},
         "mine\n"},
        {"deleted",
         [](Reloading&, const auto&, const std::string& p) { fs::remove(p); },
         {},
         "one\n"},
        {"same size and time in place",
         [](Reloading&, const std::shared_ptr<Doc>& d, const std::string& p) {
             // Written in place, with as many bytes as before and the old time put back, the file
             // has an unchanged stamp, so the new text goes unnoticed.
             spitReload(p, "two\n");
             touchReload(p, d->disk.modNanos);
         },
         {},
         "one\n"},
        {"replaced by a FIFO",
         [](Reloading&, const auto&, const std::string& p) {
             // Opening a FIFO for reading can block until a writer comes, so the check must turn
             // away files that are not regular.
             fs::remove(p);
             ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
         },
         {},
         "one\n"},
        {"saved during the check",
         [](Reloading&, const auto&, const std::string& p) { spitReload(p, "theirs\n"); },
         [](Reloading& t, const std::shared_ptr<Doc>& d, const std::string& p) {
             // The save gives the document a new stamp, so the record's `was` no longer matches
             // although the document is clean again.
             d->state.Document->Set("saved\n");
             ASSERT_TRUE(writeIn(*t.ws.w, d, p, utf8Encoding()));
         },
         "saved\n"},
        {"closed during the check",
         [](Reloading&, const auto&, const std::string& p) { spitReload(p, "theirs\n"); },
         [](Reloading& t, const std::shared_ptr<Doc>& d, const std::string&) { t.ws.w->take(d); },
         "one\n"},
        {"renamed during the check",
         [](Reloading&, const auto&, const std::string& p) { spitReload(p, "theirs\n"); },
         [](Reloading&, const std::shared_ptr<Doc>& d, const std::string&) { d->path += ".2"; },
         "one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = file(std::string(c.label) + ".txt", "one\n");
        auto d = openDoc(path);
        c.before(*this, d, path);
        reloadChanged(*ws.w);
        // A check is started in every case, even for a dirty document or a deleted file: the
        // request itself does not look at the disk.
        ASSERT_EQ(steps.size(), 1u);
        Continuation then = steps.front()();
        steps.pop_front();
        if (c.during) c.during(*this, d, path);
        then();
        EXPECT_EQ(reloadedText(*d), c.text);
        EXPECT_FALSE(ws.w->reloading);
        EXPECT_EQ(runAll(), 0);
        ws.w->take(d);
        std::error_code ec;
        fs::remove(path, ec);
    }
}

TEST_F(Reloading, ADirtyDocumentsSaveAsksAfterItsFileChanged) {
    auto path = file("a.txt", "one\n");
    auto d = openDoc(path);
    d->state.Document->Set("mine\n");
    spitReload(path, "theirs, longer\n");
    reloadChanged(*ws.w);
    runAll();
    EXPECT_EQ(reloadedText(*d), "mine\n");
    EXPECT_TRUE(boxes.empty());
    // The reload left the old stamp on the dirty document; its mismatch with the file is what
    // makes the save ask.
    saveThen(*ws.w, d, utf8Encoding());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Reloading, ASameSizedFileRenamedOverInTheSameTickIsSeenByItsIdentity) {
    auto path = file("a.txt", "one\n");
    auto d = openDoc(path);
    auto other = file("b.txt", "two\n");
    // Size and time now equal those of the file about to be replaced, so only the file's identity,
    // which the rename brings along from b.txt, can give the change away.
    touchReload(other, d->disk.modNanos);
    fs::rename(other, path);
    reloadChanged(*ws.w);
    EXPECT_EQ(runAll(), 1);
    EXPECT_EQ(reloadedText(*d), "two\n");
}

// No file changes in this test; only the number of started checks matters.
TEST_F(Reloading, RequestsDuringACheckFoldIntoOneMoreCheck) {
    auto a = openDoc(file("a.txt", "a\n"));
    auto b = openDoc(file("b.txt", "b\n"));
    struct Case {
        const char* label;
        std::function<void(Reloading&)> during;
        bool oneMore;  // one more check follows
    };
    const Case cases[] = {
        {"nothing", [](Reloading&) {}, false},
        {"focus twice more",
         [](Reloading& t) {
             reloadChanged(*t.ws.w);
             reloadChanged(*t.ws.w);
         },
         true},
        {"single documents",
         [&](Reloading& t) {
             // b is asked for twice yet waits once; both documents then go into a single check.
             reloadDocs(*t.ws.w, {b});
             reloadDocs(*t.ws.w, {b, a});
         },
         true},
        {"single documents then focus",
         [&](Reloading& t) {
             // The full request absorbs the single ones, whether they came before or after it.
             reloadDocs(*t.ws.w, {a});
             reloadChanged(*t.ws.w);
             reloadDocs(*t.ws.w, {b});
         },
         true},
        {"a single document that left",
         [&](Reloading& t) {
             reloadDocs(*t.ws.w, {a});
             // Its pending entry matches no document in the window any more, so no further check
             // starts.
             t.ws.w->take(a);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!ws.w->groupOf(a.get())) ws.w->addDoc(a);
        size_t copies = 0;
        ws.services->reload.background = [&](App&, Step step) {
            ++copies;
            steps.push_back(std::move(step));
        };
        reloadChanged(*ws.w);
        ASSERT_EQ(steps.size(), 1u);
        c.during(*this);
        EXPECT_EQ(steps.size(), 1u);
        ASSERT_TRUE(runCheck());
        EXPECT_EQ(steps.size(), c.oneMore ? 1u : 0u);
        EXPECT_EQ(runAll(), c.oneMore ? 1 : 0);
        EXPECT_EQ(copies, c.oneMore ? 2u : 1u);
        EXPECT_FALSE(ws.w->reloading);
        EXPECT_FALSE(ws.w->reloadAll);
        EXPECT_TRUE(ws.w->reloadPending.empty());
    }
}

TEST_F(Reloading, AFileIsReadOnlyOnceTwoExaminationsAgree) {
    auto path = file("a.txt", "one\n");
    auto d = openDoc(path);
    // The writer adds a line at every pause, `writes` times.
    for (int writes : {1, 3, kSettleRounds}) {
        SCOPED_TRACE(writes);
        const std::string before = reloadedText(*d);
        // One byte, so the size differs from the text the document holds and the check picks the
        // file up.
        spitReload(path, "x");
        int left = writes;
        std::string bytes = "x";
        // The pause is where another program gets to write. With 3 writes the examinations after
        // pauses one to three differ and the fourth agrees; with 5, no two agree within
        // kSettleRounds and the document keeps its text.
        ws.services->reload.settle = [&] {
            if (left-- <= 0) return;
            bytes += "y\n";
            spitReload(path, bytes);
        };
        reloadChanged(*ws.w);
        runAll();
        EXPECT_EQ(reloadedText(*d), writes < kSettleRounds ? bytes : before);
    }
}

TEST_F(Reloading, ChangedFilesShareOnePauseARound) {
    std::vector<ReloadCopy> copies;
    for (int i = 0; i < 4; ++i) {
        auto path = file("f" + std::to_string(i), "old");
        // An empty weak pointer will do, as the check only carries it into the record.
        copies.push_back({{}, path, stampOf(path), &utf8Encoding()});
        spitReload(path, "new " + std::to_string(i));
    }
    // The non-zero stamp stands for a file that once existed; finding it missing must not give a
    // record.
    copies.push_back({{}, (dir_ / "missing").string(), Stamp{1, 1, 1, 1}, &utf8Encoding()});
    int pauses = 0;
    auto records = changedOnDisk(copies, "GBK", [&] { ++pauses; });
    // All four files agree at the first re-examination; a pause for each file would give 4.
    EXPECT_EQ(pauses, 1);
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[size_t(i)].path, copies[size_t(i)].path);
        EXPECT_EQ(records[size_t(i)].text, "new " + std::to_string(i));
        EXPECT_EQ(records[size_t(i)].disk, stampOf(copies[size_t(i)].path));
    }
}

TEST_F(Reloading, ReloadFromDiskReplacesUnsavedChanges) {
    auto path = file("a.txt", "one\n");
    auto d = openDoc(path);
    d->state.Document->Set("mine\n");
    spitReload(path, "theirs\r\n");
    reloadFromDisk(*ws.w, d);
    EXPECT_EQ(reloadedText(*d), "theirs\n");
    EXPECT_EQ(d->lineEnding(), "\r\n");
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->disk, stampOf(path));
    EXPECT_EQ(baseReads, std::vector<size_t>{1});

    fs::remove(path);
    // With the file gone the read fails: the document keeps its text and one error box names the
    // file.
    reloadFromDisk(*ws.w, d);
    EXPECT_EQ(reloadedText(*d), "theirs\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Unable to open a.txt | ")) << errors[0];
}

// Random focus and single-document requests, checks whose background part
// and continuation run at random moments, files rewritten by others, edits,
// saves and closes, against what must hold throughout: one check per window
// at a time, bookkeeping clear when idle, modified documents never touched;
// and once everything settled and a last check ran, every clean document
// holds its file's text.
TEST_F(Reloading, RandomRequestsAndRacesKeepOneCheckAndTouchOnlyCleanDocuments) {
    for (uint64_t seed : testing::seeds(4500, 20)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        App& w = *ws.w;
        // Documents of the previous seed would otherwise join this seed's checks.
        for (auto& d : w.allDocs())
            w.take(d);
        std::vector<std::string> paths;
        std::vector<std::shared_ptr<Doc>> docs;
        std::map<const Doc*, std::string> mine;  // the text a modified document must keep
        size_t writes = 0;
        for (int i = 0; i < 3; ++i) {
            paths.push_back(file(fmt::format("r{}-{}.txt", seed, i), "start\n"));
            docs.push_back(openDoc(paths.back()));
        }
        // A continuation returned by its step but not yet run, the stretch in which records can go
        // stale.
        std::optional<Continuation> held;
        // A check counts from its start until its continuation has run, whether it is queued or
        // held.
        auto inFlight = [&] { return steps.size() + (held ? 1 : 0); };
        const int64_t n = testing::steps(200);
        for (int64_t step = 0; step < n; ++step) {
            const size_t i = size_t(rng.below(3));
            auto& d = docs[i];
            switch (rng.below(9)) {
                case 0:
                    reloadChanged(w);
                    break;
                case 1:
                    reloadDocs(w, {d});
                    break;
                case 2:
                    if (!steps.empty() && !held) {
                        held = steps.front()();
                        steps.pop_front();
                    }
                    break;
                case 3:
                    if (held) {
                        Continuation then = std::move(*held);
                        held.reset();
                        then();
                    }
                    break;
                case 4:  // another program; ever longer and longer than our own texts, so
                         // every write shows in the stamp
                    spitReload(paths[i], std::string(100 + ++writes, 'x') + "\n");
                    break;
                case 5:
                    if (w.groupOf(d.get())) {
                        // The step number makes the text differ from one saved earlier, so the
                        // document is dirty.
                        d->state.Document->Set(fmt::format("mine {}\n", step));
                        mine[d.get()] = d->state.Document->String();
                    }
                    break;
                case 6:
                    if (w.groupOf(d.get()) && d->dirty()) {
                        ASSERT_TRUE(writeIn(w, d, paths[i], utf8Encoding()));
                        // Once saved, the document is clean and may be reloaded from now on.
                        mine.erase(d.get());
                    }
                    break;
                case 7:
                    w.take(d);
                    mine.erase(d.get());
                    break;
                case 8:
                    if (!w.groupOf(d.get())) {
                        // Reopening makes a new Doc; a request or record for the closed one must
                        // not reach it.
                        d = openDoc(paths[i]);
                    }
                    break;
            }
            // At most one check is queued or held, and the flag matches it exactly; an idle window
            // has nothing left waiting.
            ASSERT_LE(inFlight(), 1u);
            EXPECT_EQ(w.reloading, inFlight() == 1);
            if (!w.reloading) {
                EXPECT_FALSE(w.reloadAll);
                EXPECT_TRUE(w.reloadPending.empty());
            }
            for (auto& [doc, text] : mine) {
                for (auto& e : docs) {
                    if (e.get() == doc) {
                        ASSERT_EQ(reloadedText(*e), text);
                    }
                }
            }
        }
        if (held) {
            // While a continuation is held the window counts as reloading, and the last request
            // below would start nothing.
            Continuation then = std::move(*held);
            held.reset();
            then();
        }
        runAll();
        // Catches files changed after the previous check had examined them.
        reloadChanged(w);
        runAll();
        EXPECT_FALSE(w.reloading);
        for (size_t i = 0; i < docs.size(); ++i) {
            if (!w.groupOf(docs[i].get())) continue;
            std::ifstream in(paths[i], std::ios::binary);
            std::string onDisk{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
            // Unsaved text wins over the file; otherwise the raw bytes can be compared, as the
            // texts written here are ASCII with \n endings.
            if (mine.contains(docs[i].get())) {
                EXPECT_EQ(reloadedText(*docs[i]), mine[docs[i].get()]);
            } else {
                EXPECT_EQ(reloadedText(*docs[i]), onDisk) << i;
            }
        }
    }
}

}  // namespace
}  // namespace tolva::app
