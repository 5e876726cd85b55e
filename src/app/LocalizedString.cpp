// The language table: loading a language file and looking keys up in it.
#include "app/LocalizedString.h"

#include "app/GameLog.h"
#include "app/LocalizedStringFile.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

std::unordered_map<std::string, std::string>& table() {
    static std::unordered_map<std::string, std::string> entries;
    return entries;
}

// Texts of untranslated values handed out by the Value overload; they must outlive the call.
std::unordered_set<std::string>& heldTexts() {
    static std::unordered_set<std::string> texts;
    return texts;
}

const char* fileForLanguage(engine::LanguageType language) {
    switch (language) {
    case engine::LanguageType::CHINESE:
        return "Localized_ch";
    case engine::LanguageType::JAPANESE:
        return "Localized_jp";
    default:
        return "Localized_en";
    }
}

// Language files already reported missing or empty: a table left empty is loaded again at every
// lookup, and one line a file is enough.
std::unordered_set<std::string>& reportedFiles() {
    static std::unordered_set<std::string> names;
    return names;
}

// The file's text; a missing or empty file reads as empty, with one line naming it.
std::string readLanguageFile(const char* name) {
    auto* files = engine::FileUtils::getInstance();
    const bool present = files->isFileExist(name);
    std::string text = present ? files->getStringFromFile(name) : std::string();
    if (text.empty() && reportedFiles().insert(name).second) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "LocalizedString: language file \"%s\" is %s", name,
                         present ? "empty" : "missing");
    }
    return text;
}

void loadTable() {
    const auto* app = engine::Application::getInstance();
    const auto language = app ? app->getCurrentLanguage() : engine::LanguageType::ENGLISH;
    const char* name = fileForLanguage(language);
    std::string text = readLanguageFile(name);
    if (text.empty()) {
        name = "Localized_en";
        text = readLanguageFile(name);
    }
    parseLocalizedStrings(text, table());
    if (table().empty() && !text.empty() && reportedFiles().insert(name).second) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "LocalizedString: language file \"%s\" holds no entries", name);
    }
}

const std::string* lookup(const std::string& key) {
    if (table().empty()) {
        loadTable();
    }
    const auto found = table().find(key);
    return found == table().end() ? nullptr : &found->second;
}

} // namespace

const char* LocalizedString(const char* key, const char* /*comment*/) {
    if (key == nullptr) {
        return "";
    }
    const std::string* text = lookup(key);
    return text ? text->c_str() : key;
}

std::string LocalizedString(const std::string& key, const char* /*comment*/) {
    const std::string* text = lookup(key);
    return text ? *text : key;
}

const char* LocalizedString(const engine::Value& value, const char* /*comment*/) {
    std::string key = value.asString();
    if (const std::string* text = lookup(key)) {
        return text->c_str();
    }
    return heldTexts().insert(std::move(key)).first->c_str();
}

void PurgeLocalizedStringCache() {
    table().clear();
    reportedFiles().clear();
}
