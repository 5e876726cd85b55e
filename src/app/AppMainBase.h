#pragma once

#include "engine/app/Application.h"

#include <string>

// What every application object of the game shares: a new surface size re-creates the view,
// has the subclass fit the design resolution to it and tells the scene through a custom event.
// The engine drives it on the main thread.
class AppMainBase : public engine::Application {
public:
    // The custom event sent after the view was re-created for a new surface size; the table
    // rebuilds itself on it.
    static const char* const EVENT_SCREEN_SIZE_CHANGED;

    // Equal to the current frame size: one log line and nothing else. Otherwise the frame loop
    // stops, a new view of that frame size replaces the old one, configureGLView fits it, the
    // event is sent and the loop starts again (unless the app is in the background: the loop
    // waits for the foreground then).
    void applicationScreenSizeChanged(int width, int height) override;
    // Fits the design resolution to the director's current view.
    virtual void configureGLView() = 0;

protected:
    AppMainBase() = default;
    // The run-time type name of this object, for the lifecycle's log lines.
    const char* typeName() const;

private:
    mutable std::string demangledName; // filled by typeName
};
