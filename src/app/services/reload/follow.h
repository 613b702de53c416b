#pragma once
#include "app/model/workspace/application.h"

// Puts documents following their files into the application: tab closing's
// views and the document watches into its slots, the recent lists into
// opening, Reload into saving's changed-on-disk question. Start-up calls it
// once, before the first window; UI thread.
namespace tolva::app {

void followFiles(Tolva& t);

}  // namespace tolva::app
