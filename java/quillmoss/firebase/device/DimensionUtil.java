package quillmoss.firebase.device;

import quillmoss.desktop.DesktopDisplay;

/** Screen dimensions of the device. */
public final class DimensionUtil {
    private DimensionUtil() {}

    /** Screen pixels per native point: 1 on the desktop unless the program reports otherwise. */
    public static float getDeviceDensity() {
        return DesktopDisplay.getDensity();
    }
}
