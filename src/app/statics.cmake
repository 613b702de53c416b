# The process-wide values the application may keep (test tolva_app_statics,
# cmake/check_statics.cmake): names as that check writes them. Anything else
# that lives in a writable section belongs to the record whose lifetime it
# shares: the program's (Program, Tolva, Services), a window's (WindowParts),
# a document's (Doc) or an editor's.
set(allowed_statics
  # Test knobs: only tests set them, to make sizes or the hosting service
  # their own.
  "tolva::app::openTextLimit()::limit"
  "tolva::app::largeTextSize()::size"
  "tolva::app::foldRangeSize()::size"
  "tolva::app::git::{anon}::current()::h"

  # Of the machine, not of a program: the git executable's version, asked
  # once, and the locks of repositories on disk, which every caller in the
  # process must share.
  "tolva::app::git::{anon}::versionGate()::mu"
  "tolva::app::git::{anon}::versionGate()::known"
  "tolva::app::git::repoLock()::tableLock"
  "tolva::app::git::repoLock()::table"

  # Tables filled once by the package's steps (initPackage) and only read
  # after.
  "tolva::app::{anon}::commands()::c"
  "tolva::app::{anon}::defaults()::d"
  "tolva::app::{anon}::groups()::all"
  "tolva::app::{anon}::tables()::t"
  "tolva::app::{anon}::nameTables()::tables"

  # Constants: const or constexpr, made from constant data when first used or
  # holding addresses, so the linker puts them among writable data.
  "tolva::app::catalog()::shared"
  "tolva::app::detail::messageFiles()::files"
  "tolva::app::initPackage()::once"
  "tolva::app::{anon}::kSteps"
  "tolva::app::{anon}::kWhiteSpaceBits"
  "tolva::app::{anon}::kRecorder"
  "tolva::app::detail::{anon}::kFields"
  "tolva::app::detail::{anon}::kKeyChangeFields"
  "tolva::app::layoutStyleTable()::rows"
  "tolva::app::cursorStyleTable()::rows"
  "tolva::app::fileIconSetTable()::rows"
  "tolva::app::whiteSpaceChoices()::choices"
  "tolva::app::interfaceLanguages()::languages"
  "tolva::app::theme::schemes()::all"
  "tolva::app::completion::{anon}::emptyWordList()::empty"
  "tolva::app::git::{anon}::gitEnvironment()::env"
  "tolva::app::git::{anon}::kPathspecInput"
  "tolva::app::project::defaultFolderExcludes()::list"
  "tolva::app::project::defaultFileExcludes()::list"
  "tolva::app::project::binaryExcludes()::list"
  "tolva::app::project::{anon}::searchExcludes()::list"
  "tolva::app::project::{anon}::orbits()::table"
  "tolva::app::session::syntaxNamed()::table"
  "tolva::app::fileicons::iconGlyphs()::glyphs"
  "tolva::app::fileicons::iconColors()::colors"
  "tolva::app::fileicons::iconIndex()::index"
  "tolva::app::fileicons::ombryIconNames()::names"
  "tolva::app::fileicons::ombryIconExtensions()::exts"
  "tolva::app::fileicons::ombryIconRows()::rows"
  "tolva::app::fileicons::{anon}::kRules"
  "tolva::app::effects::{anon}::kFireColors"
  # The empty values answered for a missing record.
  "tolva::app::App::slots() const::none"
  "tolva::app::gitDirOf()::none"
  "tolva::app::keysOf()::none"
  "tolva::app::menuScheme()::defaults"
  "tolva::app::menuStateOf()::defaults"
  "tolva::app::panel::GotoCache::list()::none"
  "tolva::app::sidebar::DragTable::pathOf() const::none"
)
