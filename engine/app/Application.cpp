/*
 * Gives the host one current application object, a launch step and a pair of background and
 * foreground switches, and maps locale names to languages. The object constructed last is the
 * current one. A flag filters repeated host reports, so the hooks and the audio engine see each
 * change once.
 */
#include "engine/app/Application.h"

#include "engine/audio/AudioEngine.h"

#include <cctype>
#include <string>

namespace engine {
namespace {

Application* currentInstance = nullptr;

} // namespace

Application* Application::getInstance() {
    return currentInstance;
}

Application::Application() {
    // A newer object replaces an older one that the host has not destroyed yet.
    currentInstance = this;
}

Application::~Application() {
    // An older object destroyed late must not clear the pointer to its replacement.
    if (currentInstance == this) {
        currentInstance = nullptr;
    }
}

void Application::applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

// The application's hook runs before audio goes to the background, and enterForeground mirrors
// this by waking audio first, so both hooks run while audio is in its foreground state.
void Application::enterBackground() {
    if (inBackground) {
        return;
    }
    inBackground = true;
    applicationDidEnterBackground();
    AudioEngine::enterBackground();
}

void Application::enterForeground() {
    if (!inBackground) {
        return;
    }
    inBackground = false;
    AudioEngine::enterForeground();
    applicationWillEnterForeground();
}

LanguageType Application::languageFromLocale(std::string_view locale) {
    // The language is the part before any region, encoding or modifier: "pt_BR.UTF-8" -> "pt".
    std::string code;
    for (char c : locale) {
        // The cast matters: these character functions are undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Entry {
        const char* code;
        LanguageType language;
    };
    static constexpr Entry kLanguages[] = {
        {"en", LanguageType::ENGLISH},    {"zh", LanguageType::CHINESE},
        {"ja", LanguageType::JAPANESE},   {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},    {"de", LanguageType::GERMAN},
        {"es", LanguageType::SPANISH},    {"nl", LanguageType::DUTCH},
        {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
        {"pt", LanguageType::PORTUGUESE}, {"ar", LanguageType::ARABIC},
    };
    // A name without leading letters counts as English, like the C and POSIX locales. A code
    // missing from the table, such as "sv", gives OTHER.
    if (code.empty() || code == "c" || code == "posix") {
        return LanguageType::ENGLISH;
    }
    for (const Entry& entry : kLanguages) {
        if (code == entry.code) {
            return entry.language;
        }
    }
    return LanguageType::OTHER;
}

} // namespace engine
