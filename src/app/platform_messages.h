#pragma once

#include "app/messages.h"

// Labels that name the platform's own programs: the item that shows a file
// in the system's file manager says Finder only where there is one.
namespace tolva::app {

using Label = std::string (Messages::*)() const;

#if defined(__APPLE__)
inline constexpr Label kRevealMenuLabel = &Messages::MenuRevealInFinder;
inline constexpr Label kRevealCommandLabel = &Messages::CmdRevealInFinder;
#else
inline constexpr Label kRevealMenuLabel = &Messages::MenuRevealInFileManager;
inline constexpr Label kRevealCommandLabel = &Messages::CmdRevealInFileManager;
#endif

}  // namespace tolva::app
