#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/msgfmt/catalog.h"

// The application's registered catalogs and the interface locale.
namespace tolva::platform::msgfmt {

// Registers an application catalog; its languages become the interface's.
void registerCatalog(std::shared_ptr<const Catalog> catalog);
std::vector<std::shared_ptr<const Catalog>> registeredCatalogs();

// Raised by every registration, so that stores built on the registered set start afresh.
std::uint64_t registrationGeneration();

// The languages of the registered catalogs, each catalog's in its own order.
std::vector<std::string> registeredLanguages();

// The registered language that best serves a reader of `preferred` (in order of
// preference); the first registered language when none does, "" with none registered.
std::string resolveLocale(std::span<const std::string> preferred);

// The hook that gives the tag of the interface locale; until one is installed
// the interface locale is "" (the source language). Called from any thread;
// what it holds lives until another hook replaces it.
using LocaleHook = std::function<std::string()>;
void setLocaleHook(LocaleHook hook);
std::string currentLocale();

}  // namespace tolva::platform::msgfmt
