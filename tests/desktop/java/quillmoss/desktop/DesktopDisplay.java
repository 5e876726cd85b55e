// A Java side whose every method throws: the native side must play on with neutral answers.
package quillmoss.desktop;

public final class DesktopDisplay {
    private DesktopDisplay() {}

    private static RuntimeException failure(String method) {
        return new IllegalStateException("throwing Java side: " + method);
    }

    public static void setWindowSize(int width, int height) {
        throw failure("setWindowSize");
    }

    public static void setDensity(float pixelsPerPoint) {
        throw failure("setDensity");
    }

    public static void setBannerEnabled(boolean enabled) {
        throw failure("setBannerEnabled");
    }

    public static int getWindowWidth() {
        throw failure("getWindowWidth");
    }

    public static int getWindowHeight() {
        throw failure("getWindowHeight");
    }

    public static float getDensity() {
        throw failure("getDensity");
    }

    public static boolean isBannerEnabled() {
        throw failure("isBannerEnabled");
    }
}
