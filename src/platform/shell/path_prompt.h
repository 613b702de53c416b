#pragma once

#include <string>
#include <string_view>

// Reading the answer of an in-window path prompt (the quick panel asks).
namespace tolva::platform::shell {

// `answer` made absolute against `folder` ("~/" against `home`), "." and
// ".." elements resolved; empty for an empty answer.
std::string promptedPath(std::string_view answer, std::string_view folder, std::string_view home);

}  // namespace tolva::platform::shell
