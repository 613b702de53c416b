/*
 * Loads, saves and reloads the settings and passes changes on to the open windows through optional
 * slots. A change made through changeSettings rereads the file if its stamp moved, mutates the one
 * shared record, repaints, and writes only if the encoding differs. Two pieces of state steer
 * this: setDisk holds the stamp and encoding last read or written, and setErr, set when a load
 * failed, blocks saving until a reload succeeds.
 */
#include "app/services/settings/lifecycle.h"

#include <fmt/format.h>

#include "app/messages.h"
#include "app/model/settings/codec.h"
#include "app/model/workspace/stamp.h"
#include "app/services/project/exclude.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "platform/sys/atomic_write.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app {

namespace {

namespace sys = platform::sys;

constexpr std::string_view kFileName = "settings.json";

void showError(Tolva& t, std::string title, std::string detail) {
    if (const auto& show = t.services().settings.showError)
        show(t, std::move(title), std::move(detail));
}

// What the bytes of `s` are as written; none when they cannot be encoded.
std::optional<std::string> encodedOrNone(const Settings& s) {
    auto bytes = encodeSettings(s);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

std::string settingsPath(std::string_view dir) {
    return fmt::format("{}/{}", dir, kFileName);
}

LoadedSettings loadSettings(std::string_view dir) {
    LoadedSettings out;
    if (!dir.empty()) {
        const std::string path = settingsPath(dir);
        if (auto file = sys::readRegularFile(path)) {
            auto decoded = decodeSettings(file->bytes);
            out.set = std::move(decoded.set);
            out.err = std::move(decoded.err);
            out.disk.stamp = file->stamp;
        } else if (sys::examine(path).presence != sys::Presence::missing) {
            // A file that is there but cannot be read must not be replaced.
            out.err = Error{fmt::format("{}: {}", kFileName, file.error().message)};
            // Remembering the stamp keeps changeSettings from rereading the same unreadable file
            // on every change; a different stamp brings a new attempt.
            out.disk.stamp = stampOf(path);
        }
    }
    out.set.migrate();
    // The baseline is the encoding of the migrated settings, not the raw file, so a save that
    // changes nothing writes nothing even if the file is laid out differently. Without a file it
    // stays unset and the first save writes.
    if (!out.err && !dir.empty() && !out.disk.stamp.zero()) out.disk.bytes = encodedOrNone(out.set);
    return out;
}

Result<void> writeSettingsAtomic(std::string_view dir, std::string_view bytes) {
    if (auto made = sys::makeFolders(std::string(dir)); !made) return made;
    const std::string path = settingsPath(dir);
    return sys::writeFileAtomic(path, bytes, sys::examine(path));
}

std::shared_ptr<Tolva> newTolva(std::string dir, ModelSlots slots,
                                std::shared_ptr<Services> services) {
    LoadedSettings loaded = loadSettings(dir);
    auto t = newTolva(std::move(dir), std::move(loaded.set), std::move(slots), std::move(services));
    t->setErr = std::move(loaded.err);
    t->setDisk = std::move(loaded.disk);
    if (const auto& rebuild = t->services().settings.newKeymap) rebuild(*t, t->set->Keys);
    return t;
}

void redraw(Tolva& t) {
    const auto& repaint = t.services().settings.repaint;
    if (!repaint) return;
    for (const auto& w : t.wins) {
        if (w->win) repaint(*w);
    }
}

void saveSettings(Tolva& t) {
    redraw(t);
    // With setErr set the change lives in memory only, so a file that could not be read is not
    // replaced by defaults.
    if (t.dir.empty() || t.setErr || !t.set) return;
    auto bytes = encodeSettings(*t.set);
    if (!bytes) return;
    if (t.setDisk.bytes == *bytes) return;
    // On failure setDisk stays as it was, so the next save sees the difference and tries again.
    if (auto wrote = writeSettingsAtomic(t.dir, *bytes); !wrote) {
        showError(t, DialogUnableToSave(std::string(kFileName)), wrote.error().message);
        return;
    }
    // Taking the new stamp keeps the next changeSettings from mistaking this write for an outside
    // edit.
    t.setDisk.stamp = stampOf(settingsPath(t.dir));
    t.setDisk.bytes = std::move(*bytes);
}

void changeSettings(Tolva& t, FunctionRef<void(Settings&)> mutate) {
    TOLVA_ASSERT(t.set != nullptr);
    // Rereading first puts the change on top of an outside edit, which saving the older record
    // would undo. If the reread fails, the mutation still applies in memory but is not written.
    if (!t.dir.empty() && stampOf(settingsPath(t.dir)) != t.setDisk.stamp) reloadSettings(t);
    mutate(*t.set);
    saveSettings(t);
}

void setLanguage(Tolva& t, const std::string& language) {
    changeSettings(t, [&](Settings& s) { s.Language = language; });
    if (const auto& set = t.services().settings.setLocale) set(t, t.set->locale());
}

void reloadSettings(Tolva& t) {
    TOLVA_ASSERT(t.set != nullptr);
    LoadedSettings loaded = loadSettings(t.dir);
    t.setErr = std::move(loaded.err);
    t.setDisk = std::move(loaded.disk);
    // The record in memory stays in force, and no window is told of a change.
    if (t.setErr) {
        showError(t, DialogUnableToReadSettings(), t.setErr->message);
        return;
    }
    // Taken before the record is overwritten, as are the exclude comparisons, which need both
    // versions.
    const std::string oldRev = t.set->diffRev();
    const bool excludesChanged =
        project::folderExcludes(*t.set) != project::folderExcludes(loaded.set) ||
        project::fileExcludes(*t.set) != project::fileExcludes(loaded.set) ||
        project::indexFileExcludes(*t.set) != project::indexFileExcludes(loaded.set);
    // In place: every window points at this one record.
    *t.set = std::move(loaded.set);

    const SettingsSlots& slots = t.services().settings;
    if (slots.newKeymap) slots.newKeymap(t, t.set->Keys);
    if (slots.setLocale) slots.setLocale(t, t.set->locale());
    redraw(t);
    if (slots.refreshMenu) slots.refreshMenu(t);
    // A copy: a reaction may open or close windows.
    const auto wins = t.wins;
    if (t.set->diffRev() != oldRev && slots.reloadChanged) {
        for (const auto& w : wins)
            slots.reloadChanged(*w);
    }
    if (excludesChanged) {
        for (const auto& w : wins) {
            if (slots.unwatch) slots.unwatch(*w);
            if (slots.refreshFolders) slots.refreshFolders(*w);
        }
    }
}

void reportSettingsError(Tolva& t) {
    // newTolva only stores a load error, so nothing is shown until this is called.
    if (t.setErr) showError(t, DialogUnableToReadSettings(), t.setErr->message);
}

}  // namespace tolva::app
