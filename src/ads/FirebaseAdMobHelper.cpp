// The request and parent the ads share.
#include "ads/FirebaseAdMobHelper.h"

#include "engine/jni/JavaBridge.h"

firebase::admob::AdRequest FirebaseAdMobHelper::createAdRequest() {
    firebase::admob::AdRequest request;
    // Fields are assigned one by one so that nothing rests on what a default-made request holds.
    // Zero counts go with null arrays, leaving no storage to outlive the returned copy.
    request.test_device_id_count = 0;
    request.test_device_ids = nullptr;
    request.keyword_count = 0;
    request.keywords = nullptr;
    request.extras_count = 0;
    request.extras = nullptr;
    request.birthday_day = 0;
    request.birthday_month = 0;
    request.birthday_year = 0;
    request.gender = firebase::admob::kGenderUnknown;
    request.tagged_for_child_directed_treatment =
        firebase::admob::kChildDirectedTreatmentStateUnknown;
    return request;
}

firebase::admob::AdParent FirebaseAdMobHelper::getAdParent() {
    // Passed on unchecked, null included; callers borrow the reference and must not delete it.
    return engine::JavaBridge::getActivity();
}
