// The language table: loading a language file and looking keys up in it.
#include "app/LocalizedString.h"

#include "engine/app/Application.h"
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

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view trimLeading(std::string_view text, char c) {
    while (!text.empty() && text.front() == c) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimTrailing(std::string_view text, char c) {
    while (!text.empty() && text.back() == c) {
        text.remove_suffix(1);
    }
    return text;
}

std::string expandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void parseLine(std::string_view line) {
    // A file saved with CRLF line ends would otherwise keep the carriage return, and with it the
    // value's closing quote and semicolon, in every text shown.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.find("/*") != std::string_view::npos || line.find("//") != std::string_view::npos) {
        return;
    }
    const auto equals = line.find('=');
    if (line.empty() || equals == std::string_view::npos) {
        return;
    }
    // The character just before "=" is the blank (or the closing quote) of the key.
    std::string_view key = line.substr(0, equals == 0 ? 0 : equals - 1);
    std::string_view value = line.substr(equals + 1);
    key = trimTrailing(trimLeading(trimBlanks(key), '"'), '"');
    value = trimTrailing(trimTrailing(trimLeading(trimBlanks(value), '"'), ';'), '"');
    table().try_emplace(std::string(key), expandLineBreaks(value));
}

// A missing language file is a normal case (the English fallback), so it is not logged.
std::string readIfPresent(const char* name) {
    auto* files = engine::FileUtils::getInstance();
    return files->isFileExist(name) ? files->getStringFromFile(name) : std::string();
}

void loadTable() {
    const auto* app = engine::Application::getInstance();
    const auto language = app ? app->getCurrentLanguage() : engine::LanguageType::ENGLISH;
    std::string text = readIfPresent(fileForLanguage(language));
    if (text.empty()) {
        text = readIfPresent("Localized_en");
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        parseLine(rest.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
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
}
