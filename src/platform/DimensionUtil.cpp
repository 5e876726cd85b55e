/*
 * Reads screen measurements from two sources: density comes from a static Java method, while size
 * and safe area come from the view the director holds at that moment. Nothing is cached here, so a
 * later call sees the view as it is then.
 */
#include "platform/DimensionUtil.h"

#include "app/GameLog.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaBridge.h"

namespace {

// Hands a missing view on as null after logging which query asked, so callers must test the result
// before using it.
const engine::GLView* currentView(const char* operation) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) {
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "DimensionUtil: %s before there is a view reads as 0", operation);
    }
    return view;
}

} // namespace

float DimensionUtil::getScaleFactor() {
    return engine::JavaBridge::callStatic<float>("quillmoss/firebase/device/DimensionUtil",
                                                 "getDeviceDensity");
}

engine::Size DimensionUtil::getScreenSize() {
    const engine::GLView* view = currentView("getScreenSize");
    return view ? view->getFrameSize() : engine::Size();
}

engine::Rect DimensionUtil::getSafeAreaRect() {
    const engine::GLView* view = currentView("getSafeAreaRect");
    return view ? view->getSafeAreaRect() : engine::Rect();
}
