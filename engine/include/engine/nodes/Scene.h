#pragma once

#include "engine/nodes/Node.h"

namespace engine {

// The root of what the director shows: a node the size of the visible area, placed by its
// lower-left corner (the anchor does not count for positioning; it stays the pivot of scale and
// rotation, at the centre). The director retains the running scene.
class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene() = default;
    bool init() override;
};

} // namespace engine
