#pragma once

#include "app/model/workspace/document.h"
#include "app/services/files/file_commands.h"

namespace tolva::app {

// The files group of a window's operations: opening, saving, reverting and
// closing (the program implements it). A `Doc&` is the window's document at
// the moment the row runs, valid only during the call. UI thread.
class FileOps {
public:
    virtual ~FileOps() = default;

    virtual void promptOpen() = 0;
    virtual void promptAddFolder() = 0;
    virtual void reopenClosed() = 0;
    virtual void save(Doc& d) = 0;
    virtual void saveAs(Doc& d) = 0;
    virtual void saveAll() = 0;
    virtual void revert(Doc& d) = 0;
    virtual void closeCurrent() = 0;
    // The encoding, line ending and indentation rows (`runFileAction`).
    virtual void runFileAction(Doc& d, const FileAction& action) = 0;
};

}  // namespace tolva::app
