/*
 * Swaps the engine view when the surface gets a new usable size: the frame loop halts, the
 * subclass fits the new view, and listeners hear of it through a custom event. An unchanged size,
 * or one without area, keeps the current view. Log lines name the object by its run-time type.
 */
#include "app/AppMainBase.h"

#include "app/GameLog.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

const char* const AppMainBase::EVENT_SCREEN_SIZE_CHANGED = "AppMainBase::EVENT_SCREEN_SIZE_CHANGED";

// typeid on the object yields the derived class, so a running AppMain logs as "AppMain". The first
// call fills the cache and later ones reuse it, so the pointer lasts as long as the object.
const char* AppMainBase::typeName() const {
    if (demangledName.empty()) {
        const char* mangled = typeid(*this).name();
        int status = 0;
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        demangledName = status == 0 && name ? name : mangled;
        std::free(name);
    }
    return demangledName.c_str();
}

void AppMainBase::applicationScreenSizeChanged(int width, int height) {
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag, "%s::%s: (%d, %d)", typeName(),
                     __func__, width, height);
    engine::Director* director = engine::Director::getInstance();
    const engine::GLView* current = director->getOpenGLView();
    const engine::Size size(static_cast<float>(width), static_cast<float>(height));
    if (current && current->getFrameSize().equals(size)) {
        return;
    }
    if (width <= 0 || height <= 0) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "%s::%s: no surface of (%d, %d); the view stays", typeName(), __func__,
                         width, height);
        return;
    }
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag, "%s::%s: re-creating the view",
                     typeName(), __func__);
    director->stopAnimation();
    engine::GLView* view = engine::GLView::create("Android app");
    view->setFrameSize(size.width, size.height);
    // The order matters: configureGLView fits whichever view the director holds, and listeners
    // must find the new design size in place when the event arrives.
    director->setOpenGLView(view);
    configureGLView();
    director->getEventDispatcher()->dispatchCustomEvent(EVENT_SCREEN_SIZE_CHANGED);
    // A frame loop stopped by the background stays stopped: frames resume with the foreground.
    if (!isInBackground()) {
        director->startAnimation();
    }
}
