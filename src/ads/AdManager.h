#pragma once

#include "engine/base/Geometry.h"

#include <functional>
#include <memory>

// The one place through which the game touches advertising: the app's single banner, created
// and loaded at launch, and its single interstitial, created on demand and shown at a few chosen
// moments of play. The launch code and the table scene call it; it calls them back only through
// the bounding-box callback they hand in.
//
// Main thread only; nothing here is locked.
class AdManager {
public:
    // Receives the banner's bounding rectangle in scene coordinates.
    using BoundingBoxCallback = std::function<void(const engine::Rect& box)>;

    // Created on first use; never destroyed while the app runs.
    static AdManager* getInstance();

    virtual ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    // Creates the banner (position 0, size 1) and starts loading it.
    void showBannerAd(const char* bannerUnitId);
    // With a banner, the callback runs later on the main thread; without one it runs at once,
    // before this returns, with the zero rectangle. The callback must not be empty.
    void getBannerAdBoundingBox(BoundingBoxCallback callback) const;

    // Stores the id, not a copy: the caller's text must live as long as the manager.
    void setupInterstitial(const char* interstitialUnitId);
    // Keeps a ready interstitial; otherwise, with a unit id, replaces the stored one by a new
    // one that initialises and loads by itself.
    void loadInterstitial();
    bool isReadyInterstitial() const;
    // Shows a stored, ready interstitial and returns true; otherwise false.
    bool showInterstitialIfReady();

private:
    AdManager();

    struct Impl;
    std::unique_ptr<Impl> impl; // owned; allocated with the manager
};
