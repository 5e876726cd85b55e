/*
 * Declares the analytics start-up call and the switch for data collection.
 */
#pragma once

#include "firebase/app.h"

namespace firebase::analytics {

void Initialize(const App& app);
void SetAnalyticsCollectionEnabled(bool enabled);

} // namespace firebase::analytics
