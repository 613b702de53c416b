#pragma once

#include "app/model/workspace/model_slots.h"
#include "app/services/cli/open_cli.h"
#include "app/services/closing/close.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/opening/open.h"
#include "app/services/project/project_slots.h"
#include "app/services/recent/recent.h"
#include "app/services/reload/docwatch.h"
#include "app/services/reload/reload.h"
#include "app/services/saving/save.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/git_view_slots.h"
#include "app/services/slots/menu_slots.h"
#include "app/services/slots/symbol_slots.h"

// The slots every part of one application calls, gathered in one record: the
// program makes it and fills it (app/program/startup/wiring.cpp), a test makes a
// fresh one with each `newTolva`. Reached through `Tolva::services()` and
// `App::services()`; only .cpp files include this header, so each part's
// slot record stays declared beside its part.
namespace tolva::app {

struct Services {
    SaveSlots save;
    OpenSlots open;
    project::ProjectSlots project;
    SettingsSlots settings;
    MenuSlots menu;
    RecentSlots recent;
    CloseSlots close;
    ContextMenuSlots contextMenu;
    ReloadSlots reload;
    DocWatchSlots docWatch;
    git::ViewSlots gitView;
    git::CommitSlots commit;
    panel::SymbolSlots symbols;
    cli::LaunchSlots launch;
    DocCommandSlots docCommand;
};

// The application for the data folder `dir` with `settings`; no window yet.
// Without `services` it gets a fresh record with every slot's default;
// without `slots.windowMade` its windows get operations that do nothing
// beyond the model (`noOps`).
std::shared_ptr<Tolva> newTolva(std::string dir, Settings settings, ModelSlots slots = {},
                                std::shared_ptr<Services> services = nullptr);

}  // namespace tolva::app
