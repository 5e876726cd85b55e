#pragma once

#include <string_view>

namespace engine {

// The languages a device may report. The game tells Chinese, Japanese and the rest apart.
enum class LanguageType {
    ENGLISH,
    CHINESE,
    JAPANESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    PORTUGUESE,
    ARABIC,
    OTHER,
};

// The application object: the game derives from it and the host drives it. The host (the
// desktop program, or a test) creates one object and calls, in this order: `launch` once, then
// any number of `enterBackground` / `enterForeground` pairs and `changeSurfaceSize` calls. The
// callbacks run on the main thread, between frames.
//
// Going to the background and coming back are transitions: a second `enterBackground` before
// `enterForeground` (or an `enterForeground` while on the screen) does nothing. While the app is
// in the background the engine holds its sound silent (AudioEngine::enterBackground), whatever
// the application's own callbacks do.
//
// Surface attributes: `initGLContextAttrs` is called first of all, before any view exists; an
// override hands its `GLContextAttrs` to `GLView::setGLContextAttrs` (engine/app/GLView.h), which
// keeps them for every view created from then on.
class Application {
public:
    // The object most recently created and still alive, or null. Not owned: the host owns it.
    static Application* getInstance();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    virtual void initGLContextAttrs() {}
    // False stops the launch; the host then quits.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The drawing surface now measures width x height pixels.
    virtual void applicationScreenSizeChanged(int width, int height);

    // The device's language, as the host reported it; English until it does.
    LanguageType getCurrentLanguage() const { return currentLanguage; }
    void setCurrentLanguage(LanguageType language) { currentLanguage = language; }
    // The language of a POSIX locale or language code ("ja_JP.UTF-8", "zh", "en-GB"): OTHER for
    // a language not listed; English for an empty locale, "C" and "POSIX".
    static LanguageType languageFromLocale(std::string_view locale);

    // Host entry points.
    // Asks for the surface attributes, then finishes the launch; returns what that returned.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground; }
    void changeSurfaceSize(int width, int height) { applicationScreenSizeChanged(width, height); }

protected:
    Application();

private:
    LanguageType currentLanguage = LanguageType::ENGLISH;
    bool inBackground = false;
};

} // namespace engine
