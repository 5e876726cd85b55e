package quillmoss.common;

import quillmoss.desktop.BuildInfo;

/** Device queries of the app. */
public final class DeviceUtil {
    private DeviceUtil() {}

    /** The app's version name. */
    public static String getVersionName() {
        return BuildInfo.VERSION_NAME;
    }
}
