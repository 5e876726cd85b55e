#pragma once

#include <jni.h>

namespace firebase::admob {

// The activity that hosts the ads.
using AdParent = jobject;

enum AdMobError {
    kAdMobErrorNone = 0,
    kAdMobErrorUninitialized,
    kAdMobErrorAlreadyInitialized,
    kAdMobErrorLoadInProgress,
    kAdMobErrorInternalError,
    kAdMobErrorInvalidRequest,
    kAdMobErrorNetworkError,
    kAdMobErrorNoFill,
    kAdMobErrorNoWindowToken,
};

enum Gender {
    kGenderUnknown = 0,
    kGenderMale,
    kGenderFemale,
};

enum ChildDirectedTreatmentState {
    kChildDirectedTreatmentStateUnknown = 0,
    kChildDirectedTreatmentStateTagged,
    kChildDirectedTreatmentStateNotTagged,
};

struct KeyValuePair {
    const char* key = nullptr;
    const char* value = nullptr;
};

// Targeting of one ad request. The arrays are not owned and must outlive the LoadAd call.
struct AdRequest {
    unsigned int test_device_id_count = 0;
    const char** test_device_ids = nullptr;
    unsigned int keyword_count = 0;
    const char** keywords = nullptr;
    unsigned int extras_count = 0;
    const KeyValuePair* extras = nullptr;
    int birthday_day = 0;
    int birthday_month = 0;
    int birthday_year = 0;
    Gender gender = kGenderUnknown;
    ChildDirectedTreatmentState tagged_for_child_directed_treatment =
        kChildDirectedTreatmentStateUnknown;
};

} // namespace firebase::admob
