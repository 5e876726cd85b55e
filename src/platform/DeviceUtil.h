#pragma once

#include <array>
#include <string>

// Haptic impact strengths; handed through unchanged to platforms that have haptics.
enum class ImpactFeedbackStyle { Light, Medium, Heavy };

// Device queries and feedback hooks. Several exist for other platforms and are inert here; the
// game still calls some of them, so they keep their names and fixed results.
class DeviceUtil {
public:
    DeviceUtil() = delete;

    // Insets of the area the screen's cut-outs leave free, top inset first; all 0 here.
    static std::array<float, 4> getSafeArea();
    // The app's version name from the Java side; an empty text when it cannot be reached.
    static std::string getShortVersionString();
    static bool isIPad();
    static bool availableHapticFeedback();

    static void prepareSelectionFeedback();
    static void runSelectionFeedback();
    static void releaseSelectionFeedback();
    static void prepareImpactFeedback(ImpactFeedbackStyle style);
    static void runImpactFeedback(ImpactFeedbackStyle style);
    // The store-review prompt, which the score code asks for after some wins; does nothing here.
    static void showStoreReviewController();
};
