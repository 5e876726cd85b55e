#pragma once

#include "firebase/admob/types.h"

// What every ad request and every ad shares: the request's targeting and the view the ads hang
// from. Static members only.
class FirebaseAdMobHelper {
public:
    FirebaseAdMobHelper() = delete;

    // No test devices, keywords or extras; birthday, gender and child-directed treatment unknown.
    static firebase::admob::AdRequest createAdRequest();
    // The engine's activity object (a global reference owned by the Java bridge; may be null).
    static firebase::admob::AdParent getAdParent();
};
