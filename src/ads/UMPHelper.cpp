// The consent front end of a platform that asks for no consent.
#include "ads/UMPHelper.h"

const std::string UMPHelper::CONSENT_PROCESS_FINISHED =
    "firebase_usermessagingplatform_consentProcessFinished";

bool UMPHelper::shouldStayAdRequest() {
    return false;
}

void UMPHelper::presentConsentFormIfNeeds() {}

void UMPHelper::loadForm() {}
