/*
 * Answers device queries with fixed values or empty bodies, apart from the version name, which is
 * fetched from Java through JNIUtil, and the review request, which only leaves a debug log line.
 */
#include "platform/DeviceUtil.h"

#include "app/GameLog.h"
#include "engine/base/Log.h"
#include "platform/JNIUtil.h"

std::array<float, 4> DeviceUtil::getSafeArea() {
    return {0, 0, 0, 0};
}

std::string DeviceUtil::getShortVersionString() {
    // JNI looks classes up by names with slashes, not dots; the Java method must be static, take
    // nothing and return a String.
    return JNIUtil::callStaticStringMethod("quillmoss/common/DeviceUtil", "getVersionName");
}

bool DeviceUtil::isIPad() {
    return false;
}

bool DeviceUtil::availableHapticFeedback() {
    return false;
}

void DeviceUtil::prepareSelectionFeedback() {}

void DeviceUtil::runSelectionFeedback() {}

void DeviceUtil::releaseSelectionFeedback() {}

void DeviceUtil::prepareImpactFeedback(ImpactFeedbackStyle) {}

void DeviceUtil::runImpactFeedback(ImpactFeedbackStyle) {}

void DeviceUtil::showStoreReviewController() {
    // No store to ask here; the line shows when the score code asked.
    engine::logPrint(engine::LogPriority::Debug, game::kLogTag, "DeviceUtil: store review asked");
}
