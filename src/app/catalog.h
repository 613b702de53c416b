#pragma once

#include <span>

#include "platform/msgfmt/catalog.h"

namespace tolva::app {

// The application's message catalog (locales/*.json, built into the program),
// made and registered on first use; a catalog that cannot be made stops the
// program with the loader's text.
const platform::msgfmt::Catalog& catalog();

namespace detail {

// The message files built into the program.
std::span<const platform::msgfmt::File> messageFiles();

// The catalog of `files` with English as its source language, or the program
// stops with the loader's text.
platform::msgfmt::Catalog loadOrStop(std::span<const platform::msgfmt::File> files);

}  // namespace detail
}  // namespace tolva::app
