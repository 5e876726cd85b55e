// A Java side whose every method throws: the native side must play on with neutral answers.
package quillmoss.firebase.device;

public final class DimensionUtil {
    private DimensionUtil() {}

    public static float getDeviceDensity() {
        throw new IllegalStateException("throwing Java side: getDeviceDensity");
    }
}
