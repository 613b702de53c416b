/*
 * Runs a window's file commands by locking the weak window pointer and passing the live window to
 * the free functions that do the work. The lock lasts to the end of each call, so the window can't
 * go halfway through; once it has gone, a command does nothing.
 */
#include "app/program/startup/program_file_ops.h"

#include "app/program/startup/file_actions.h"
#include "app/services/closing/close.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/opening/open.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_slots.h"
#include "app/services/saving/save.h"

namespace tolva::app {

namespace {

// The document as the window holds it: the command's `Doc&` lives only for
// the call, while saving outlives it.
std::shared_ptr<Doc> held(Doc& d) {
    // Works only for a document a `shared_ptr` already owns; otherwise this throws
    // `std::bad_weak_ptr`.
    return d.shared_from_this();
}

}  // namespace

void ProgramFileOps::promptOpen() {
    // The `app::` is needed: inside the class the bare name finds this method, not the free
    // function.
    if (auto a = window_.lock()) app::promptOpen(*a);
}

void ProgramFileOps::promptAddFolder() {
    auto a = window_.lock();
    if (auto host = a ? project::hostOf(*a) : nullptr) project::promptAddFolder(host);
}

void ProgramFileOps::reopenClosed() {
    if (auto a = window_.lock()) app::reopenClosed(*a);
}

void ProgramFileOps::save(Doc& d) {
    if (auto a = window_.lock()) app::save(*a, held(d));
}

void ProgramFileOps::saveAs(Doc& d) {
    if (auto a = window_.lock()) app::saveAs(*a, held(d));
}

void ProgramFileOps::saveAll() {
    if (auto a = window_.lock()) app::saveAll(*a);
}

void ProgramFileOps::revert(Doc& d) {
    if (auto a = window_.lock()) app::revert(*a, held(d));
}

void ProgramFileOps::closeCurrent() {
    if (auto a = window_.lock()) app::closeCurrent(*a);
}

// Here the document goes on as a plain reference, with no share in its ownership taken.
void ProgramFileOps::runFileAction(Doc& d, const FileAction& action) {
    if (auto a = window_.lock()) app::runFileAction(*a, d, action);
}

}  // namespace tolva::app
