#include "app/services/files/reopen.h"

namespace tolva::app {
namespace {

std::string_view lastElement(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ReopenOutcome reopenWith(const ReopenSubject& doc, const FileEncoding& encoding,
                         const Messages& m) {
    if (!doc.textDocument || doc.path.empty()) return {};
    if (doc.dirty) return ReopenNotice{m.StatusReopenUnsaved()};
    auto file = platform::sys::readRegularFile(doc.path);
    if (!file)
        return ReopenDialog{m.DialogUnableToOpen(lastElement(doc.path)), file.error().message};
    // The user chose the row, so a file without its mark reads in it too; the
    // next save writes the mark.
    if (!file->bytes.starts_with(encoding.bom)) file->bytes.insert(0, encoding.bom);
    auto decoded = encoding.decode(file->bytes);
    if (!decoded.exact) return ReopenNotice{m.StatusNotInEncoding(encoding.title(m))};
    return Reopened{splitLines(std::move(decoded.text)), &encoding, file->stamp};
}

}  // namespace tolva::app
