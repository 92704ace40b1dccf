#pragma once
// What fontconfig's answers depend on, for the kept font matches
// (font_match_cache.h): the test fontconfig itself makes to tell that its
// configuration is up to date, and the places it looked for configuration
// and found nothing.

#include "platform/font_match_cache.h"

typedef struct _FcConfig FcConfig;

namespace teldora {

// Every configuration file config read and the folders holding them; the
// files its <include> elements name, found or not, and the user's
// configuration places; every font folder it scanned (the folders below
// included); the environment fontconfig reads; the program's name and
// fontconfig's version. Empty when answers cannot be kept at all (a system
// root is set: the paths are not the host's).
FontMatchCache::Watches fontconfig_watches(FcConfig* config);

}  // namespace teldora
