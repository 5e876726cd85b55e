#pragma once

#include "engine/base/Value.h"

#include <string>

// The text of a key in the device's language, from the language files "Localized_en",
// "Localized_jp" and "Localized_ch". The first lookup loads the file of the current language into
// one process-wide table; later lookups are one hash search. `comment` is ignored (callers pass
// null). Main thread only.

// The translation, or `key` itself when there is none. A translation stays valid until
// PurgeLocalizedStringCache.
const char* LocalizedString(const char* key, const char* comment);
// The translation, or a copy of `key` when there is none.
std::string LocalizedString(const std::string& key, const char* comment);
// Looks up the value's text. Without a translation the text itself comes back, kept by the
// table so that it outlives the call.
const char* LocalizedString(const engine::Value& value, const char* comment);

// Empties the table; the next lookup loads a file again, in the language current then.
void PurgeLocalizedStringCache();
