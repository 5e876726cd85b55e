#pragma once

#include <string>

// The consent front end: whether ad requests must wait for the user's consent decision, and the
// custom event that announces the decision. This platform asks for no consent, so requests never
// wait and the form calls do nothing.
class UMPHelper {
public:
    UMPHelper() = delete;

    // The name of the custom event dispatched when the consent step has finished; built when the
    // library is loaded.
    static const std::string CONSENT_PROCESS_FINISHED;

    static bool shouldStayAdRequest();
    static void presentConsentFormIfNeeds();
    static void loadForm();
};
