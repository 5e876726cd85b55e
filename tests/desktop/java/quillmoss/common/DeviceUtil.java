// A Java side whose every method throws: the native side must play on with neutral answers.
package quillmoss.common;

public final class DeviceUtil {
    private DeviceUtil() {}

    public static String getVersionName() {
        throw new IllegalStateException("throwing Java side: getVersionName");
    }
}
