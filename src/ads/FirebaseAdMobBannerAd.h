#pragma once

#include "ads/ConsentStatusListener.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <functional>

// One banner of the app's Java side, which draws it: this object only carries the banner's id
// and asks, through FirebaseAdMobBannerAdHelper, for the banner to be set up, loaded, hidden or
// removed, and where it is on the screen. Ids come from a process-wide counter (the first banner
// is 1) and are never reused. A load asked for while the consent wait is in force is held until
// the consent step has finished, the banner kept alive meanwhile.
//
// Main thread only.
class FirebaseAdMobBannerAd : public engine::Ref, public ConsentStatusListener {
public:
    // Passed to the Java side unchanged.
    enum class Position : int { Bottom = 0, Top = 1 };
    // Passed to the Java side unchanged; the desktop's band is always the screen's width.
    enum class Size : int { Fixed = 0, FullWidth = 1 };

    using BoundingBoxCallback = std::function<void(const engine::Rect& box)>;

    // Takes the next id and sets the banner up; autoreleased, null when it cannot be allocated.
    // `adUnitId` must outlive the posted setup (the app passes texts that live for the run).
    static FirebaseAdMobBannerAd* create(const char* adUnitId, Position position, Size size);
    // Sets the banner up again under its existing id.
    bool init(const char* adUnitId, Position position, Size size);

    ~FirebaseAdMobBannerAd() override; // removes the banner from the Java side

    void loadRequest();
    void setIsHidden(bool hidden);
    // The box in scene units, handed to `callback` on the main thread at a later frame.
    void getBoundingBox(BoundingBoxCallback callback) const;

    int getId() const { return id; }
    Size getSize() const { return size; }

private:
    FirebaseAdMobBannerAd();

    int id = 0;
    Size size = Size::FullWidth;
};
