#pragma once

#include <string>

#include "app/model/workspace/document.h"

// What kind of tab a file on disk opens as, told without reading more than
// its head. Touches only the file system: any thread.
namespace tolva::app::window {

// Text, image or binary: an image extension (the last element's, ignoring
// case) says image without opening the file; a folder, FIFO, socket or
// device is binary and never opened; a missing or unreadable file is text;
// else the first 8,000 bytes decide as the open road's classifier does (a
// UTF-16 mark: text; a zero byte: binary).
DocKind fileKind(const std::string& path);

}  // namespace tolva::app::window
