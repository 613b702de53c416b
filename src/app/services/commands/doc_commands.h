#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"

// Document and window operations of the command rows and tab menus:
// reverting a document to its file, closing the other tabs of a group,
// revealing a file in the side bar, the font-size setters. UI thread; the
// file read of a revert runs in the background.
namespace tolva::app {

class SettingsOps;

// What these operations need of parts built elsewhere. Unset ones do
// nothing (`closeDoc` defaults to tab closing's; unset, `builtOn` is what
// the tab's comparison or preview shows).
namespace detail {
// Tab closing's `closeDoc`.
void closeDoc(App& a, const std::shared_ptr<Doc>& d, std::function<void(bool goOn)> then);
}  // namespace detail

struct DocCommandSlots {
    // Closes `d` in `a`, asking first about unsaved changes (tab closing);
    // `then` gets whether closing more may go on.
    std::function<void(App&, const std::shared_ptr<Doc>&, std::function<void(bool goOn)> then)>
        closeDoc = detail::closeDoc;
    // The documents `d` is built on and that closing others keeps with it:
    // a comparison's compared and old-side documents, a preview's source.
    std::function<std::vector<std::shared_ptr<Doc>>(const Doc&)> builtOn;
    // The path the files panel scrolls into view when it next draws.
    std::function<void(App&, std::string)> revealPath;
    // Marks `folder` open in the window's project tree.
    std::function<void(App&, const std::string& folder)> openFolder;
};

// Reverts a text document with a path to its file: at once when it is clean;
// a dirty one asks first in the window's message box and reverts only on
// Revert while it is still a tab of the window.
void revert(App& a, const std::shared_ptr<Doc>& d);

// Reads the document's file in the background and replaces its text with it
// (one undoable change), marking it saved. The result is dropped when the
// window or document has gone, another window holds the document, its path
// changed or its text was edited meanwhile. A read failure (a file that is
// not a regular one included) shows the error box and changes nothing.
void revertDoc(App& a, const std::shared_ptr<Doc>& d);

// Closes, through `closeDoc`, every tab of group `group` but `keep` and the
// documents it is built on, walking a copy of the tabs in order, one at a
// time: a document kept at its save question (Cancel) ends the walk.
void closeOtherTabs(App& a, int group, const std::shared_ptr<Doc>& keep);
// The same with the kept document as tab `tab` of group `group`; either out
// of range does nothing.
void closeOtherTabs(App& a, int group, int tab);

// For a path inside one of the window's project folders ("\" read as "/"):
// remembers it to reveal, shows the files panel and marks its folders open
// up to the project folder. Anything else does nothing.
void revealInSideBar(App& a, std::string_view path);

// Font sizes: clamped to their range (8–48, 10–24, 8–48) and stored and
// saved only when that differs from the stored size; a non-finite size is
// ignored. Sizes are stored whole.
void setFontSize(SettingsOps& o, float size);
void setUIFontSize(SettingsOps& o, float size);
void setTerminalFontSize(SettingsOps& o, float size);

}  // namespace tolva::app
