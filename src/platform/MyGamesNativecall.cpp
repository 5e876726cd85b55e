/*
 * Forwards each call to the static Java method of the same name, without arguments or result.
 */
#include "platform/MyGamesNativecall.h"

#include "engine/jni/JavaBridge.h"

namespace {

// JNI lookup takes slashes, not dots; the compiler checks neither this path nor the method names.
constexpr const char* kJavaClass = "quillmoss/MyGamesNativecall";

} // namespace

void MyGamesNativecall::accessSolitaire() {
    engine::JavaBridge::callStatic<void>(kJavaClass, "accessSolitaire");
}

void MyGamesNativecall::accessSpider() {
    engine::JavaBridge::callStatic<void>(kJavaClass, "accessSpider");
}

void MyGamesNativecall::accessFreecell() {
    engine::JavaBridge::callStatic<void>(kJavaClass, "accessFreecell");
}

void MyGamesNativecall::accessReviewPage() {
    engine::JavaBridge::callStatic<void>(kJavaClass, "accessReviewPage");
}
