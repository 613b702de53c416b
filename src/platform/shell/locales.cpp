/*
 * Asks SDL for the user's locales and turns them into tags, keeping SDL's order.
 */
#include "platform/shell/locales.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

namespace tolva::platform::shell {

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (list == nullptr) return out;
    // SDL ends the array with an entry whose language is null.
    for (SDL_Locale* l = list; l->language != nullptr; l++) {
        const std::string_view language = l->language;
        if (language.empty() || language == "C" || language == "POSIX") continue;
        std::string tag(language);
        // The country is optional: "fr" stays as it is, while "de" with "DE" becomes "de-DE".
        if (l->country != nullptr && *l->country != '\0') (tag += '-') += l->country;
        if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    }
    // Frees the entries and their strings together; the tags hold their own copies.
    SDL_free(list);
    return out;
}

}  // namespace tolva::platform::shell
