#pragma once

// AdMob start-up and the types its ads share.

#include "firebase/admob/types.h"
#include "firebase/app.h"
#include "firebase/future.h"

namespace firebase::admob {

enum InitResult {
    kInitResultSuccess = 0,
    kInitResultFailedMissingDependency = 1,
};

// Without an id the AdMob app id comes from the app's own configuration.
InitResult Initialize(const App& app);
InitResult Initialize(const App& app, const char* admob_app_id);
// The start-up of the last Initialize; invalid before the first.
Future<void> InitializeLastResult();

} // namespace firebase::admob
