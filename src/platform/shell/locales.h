#pragma once

#include <string>
#include <vector>

namespace tolva::platform::shell {

// The system's preferred locales, most preferred first, as BCP 47 tags
// ("zh-CN", "en"), without duplicates; the "C" and "POSIX" locales name no
// language and are left out.
std::vector<std::string> preferredLocales();

}  // namespace tolva::platform::shell
