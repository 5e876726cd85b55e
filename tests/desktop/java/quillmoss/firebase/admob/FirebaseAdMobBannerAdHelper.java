// A Java side whose every method throws: the native side must play on with neutral answers.
package quillmoss.firebase.admob;

public final class FirebaseAdMobBannerAdHelper {
    private FirebaseAdMobBannerAdHelper() {}

    private static RuntimeException failure(String method) {
        return new IllegalStateException("throwing Java side: " + method);
    }

    public static void setup(int id, String adUnitId, int position, int size) {
        throw failure("setup");
    }

    public static void loadRequest(int id) {
        throw failure("loadRequest");
    }

    public static void setIsHidden(int id, boolean hidden) {
        throw failure("setIsHidden");
    }

    public static void remove(int id) {
        throw failure("remove");
    }

    public static float[] getBoundingBox(int id) {
        throw failure("getBoundingBox");
    }

    public static boolean isLoaded(int id) {
        throw failure("isLoaded");
    }

    public static String getAdUnitId(int id) {
        throw failure("getAdUnitId");
    }

    public static int getPosition(int id) {
        throw failure("getPosition");
    }

    public static int getSize(int id) {
        throw failure("getSize");
    }
}
