#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"

namespace desktop {

// The banner's band on the desktop, where the Java side says the banner is: a quiet placeholder
// strip over every scene that runs, so that one sees the table leave the band free. The box
// comes from the ad manager, as the table's own does; an empty band draws nothing.
//
// Runs that step frames as fast as they can also wait here, before each frame, for banner boxes
// still on their way from the Java side, so that a box (and the table laid out around it) lands
// at the same frame in every run. Main thread.
class BannerBand {
public:
    static constexpr const char* kStripName = "BannerBand";

    // Before each frame. `waitForBoxes`: block until every banner box asked for has reached the
    // main thread.
    void atFrameBoundary(bool waitForBoxes);

    // The strip for a banner box in scene units; an empty node for an empty box. Autoreleased.
    static engine::Node* makeStrip(const engine::Rect& box);

private:
    // The scene whose box is being asked for; retained, so it cannot be mistaken for another.
    engine::RefPtr<engine::Scene> askedFor;
    bool reportedLateBox = false;
};

} // namespace desktop
