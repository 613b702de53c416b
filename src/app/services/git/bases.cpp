/*
 * Fetches from git the text that each open document is compared with, without holding up the UI
 * thread. readBases notes the path, generation, known blob id and encoding of the documents that
 * qualify, decodeBases reads and decodes their blobs on the background task, and a continuation
 * applies the results. Results pair with notes by index, so both lists must keep the same length
 * and order. Documents are held weakly, and a result counts only while the path and baseGen still
 * match its note.
 */
#include "app/services/git/bases.h"

#include "app/model/files/encodings.h"
#include "app/model/files/line_endings.h"
#include "app/model/workspace/model_slots.h"
#include "app/services/git/git_texts.h"

namespace tolva::app::git {
namespace {

// What a request noted of one document, to find it unchanged afterwards.
struct Noted {
    std::weak_ptr<Doc> doc;
    std::string path;
    uint64_t gen = 0;
    std::string known;
    const FileEncoding* enc = nullptr;
};

// One document's result, made on the background task.
struct DecodedBase {
    std::string id;
    std::string text;
    bool unchanged = false;
    bool decodeOK = false;
};

std::vector<DecodedBase> decodeBases(const std::vector<Noted>& noted, std::string_view revision) {
    std::vector<std::string> paths, known;
    for (const Noted& n : noted) {
        paths.push_back(n.path);
        known.push_back(n.known);
    }
    GitTexts read = gitTexts(paths, revision, known);
    std::vector<DecodedBase> out(noted.size());
    for (size_t i = 0; i < noted.size(); i++) {
        GitObject& object = read.objects[i];
        if (read.unchanged[i]) {
            out[i] = DecodedBase{object.id, {}, true, false};
            continue;
        }
        if (object.id.empty()) continue;  // git has no such blob
        DecodedText decoded = noted[i].enc->decode(object.text);
        out[i].id = std::move(object.id);
        // An inexact decode keeps the id but leaves decodeOK false, so the continuation falls back
        // to the saved text instead of showing garbled lines.
        if (decoded.exact) {
            out[i].text = splitLines(std::move(decoded.text)).text;
            out[i].decodeOK = true;
        }
    }
    return out;
}

}  // namespace

void readBases(const std::vector<std::shared_ptr<Doc>>& docs, std::string_view diffTarget,
               const platform::shell::Poster& poster) {
    std::vector<Noted> noted;
    for (const std::shared_ptr<Doc>& d : docs) {
        // Raised before the skip below, so a request still running for a document that has since
        // lost its path or grown too large is dropped when it arrives.
        d->baseGen++;
        if (d->path.empty() || d->saved.Len() > kMaxDiffBase) continue;
        noted.push_back(Noted{d, d->path, d->baseGen, d->base, d->enc ? d->enc : &utf8Encoding()});
    }
    if (noted.empty()) return;
    std::string revision = diffTarget == "head" ? "HEAD" : "";
    platform::shell::background(
        poster,
        [noted = std::move(noted),
         revision = std::move(revision)]() mutable -> platform::shell::Continuation {
            std::vector<DecodedBase> bases = decodeBases(noted, revision);
            return [noted = std::move(noted), bases = std::move(bases)]() mutable {
                for (size_t i = 0; i < noted.size(); i++) {
                    const std::shared_ptr<Doc> d = noted[i].doc.lock();
                    if (!d || d->path != noted[i].path || d->baseGen != noted[i].gen) continue;
                    DecodedBase& b = bases[i];
                    // An empty id equals an empty base, so a document that had no blob and still
                    // has none is left as it is.
                    if (b.unchanged || b.id == d->base) continue;
                    if (!b.id.empty() && b.decodeOK) {
                        setDiffBase(*d, std::move(b.id), std::move(b.text));
                    } else {
                        diffDisk(*d);
                    }
                }
            };
        });
}

}  // namespace tolva::app::git
