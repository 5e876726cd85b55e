/*
 * Creates an autoreleased Scene whose init sets up the Node part first, then calls
 * coverVisibleArea, and fails if Node does.
 */
#include "engine/nodes/Scene.h"

#include <new>

namespace engine {

Scene* Scene::create() {
    return createAutoreleased(new (std::nothrow) Scene(),
                              [&](Scene* scene) { return scene->init(); });
}

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    coverVisibleArea();
    return true;
}

} // namespace engine
