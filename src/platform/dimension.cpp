/*
 * Reads the view's scale factors afresh on each call.
 */
#include "platform/dimension.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"

namespace dimension::detail {

std::pair<float, float> sceneScale() {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Conversions also divide by these factors, so the fallback is 1, not 0.
    return view ? std::pair{view->getScaleX(), view->getScaleY()} : std::pair{1.0f, 1.0f};
}

} // namespace dimension::detail
