#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/read_file.h"

// What the program remembers of a file on disk, to tell when it changed
// behind a document's back.
namespace tolva::app {

// Taken from the open file when a document reads it, else by examining.
using Stamp = platform::sys::FileStamp;

// The stamp of the file at `path`, following links; zero on any failure.
// Touches only the file system: any thread.
Stamp stampOf(const std::string& path);

}  // namespace tolva::app
