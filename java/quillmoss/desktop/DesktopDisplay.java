package quillmoss.desktop;

/**
 * What the desktop program tells the Java side about its window: the size in pixels, the pixels
 * per native point, and whether banners are shown at all (off for the program's --no-banner).
 * The program sets these on its main thread; the banner calls read them on the banner thread.
 */
public final class DesktopDisplay {
    private static volatile int windowWidth = 720;
    private static volatile int windowHeight = 1280;
    private static volatile float density = 1f;
    private static volatile boolean bannerEnabled = true;

    private DesktopDisplay() {}

    /** A size that is not positive is ignored: the last good size stays. */
    public static void setWindowSize(int width, int height) {
        if (width <= 0 || height <= 0) {
            DesktopLog.warn("DesktopDisplay: ignoring window size " + width + " x " + height);
            return;
        }
        windowWidth = width;
        windowHeight = height;
    }

    /** A density that is not a positive number is ignored: the last good density stays. */
    public static void setDensity(float pixelsPerPoint) {
        if (!(pixelsPerPoint > 0f) || Float.isInfinite(pixelsPerPoint)) {
            DesktopLog.warn("DesktopDisplay: ignoring density " + pixelsPerPoint);
            return;
        }
        density = pixelsPerPoint;
    }

    public static void setBannerEnabled(boolean enabled) {
        bannerEnabled = enabled;
    }

    public static int getWindowWidth() {
        return windowWidth;
    }

    public static int getWindowHeight() {
        return windowHeight;
    }

    public static float getDensity() {
        return density;
    }

    public static boolean isBannerEnabled() {
        return bannerEnabled;
    }
}
