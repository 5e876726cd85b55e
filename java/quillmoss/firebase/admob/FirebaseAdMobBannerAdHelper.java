package quillmoss.firebase.admob;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import quillmoss.desktop.DesktopDisplay;
import quillmoss.desktop.DesktopLog;

/**
 * The banners of the app, by id. On the desktop a banner draws nothing of its own: it is a band
 * {@link #BANNER_HEIGHT_POINTS} native points high along the bottom edge of the window, which
 * the table leaves free. The native side calls from its banner thread, one call at a time.
 */
public final class FirebaseAdMobBannerAdHelper {
    public static final float BANNER_HEIGHT_POINTS = 50f;

    private static final class Banner {
        final String adUnitId;
        final int position;
        final int size;
        volatile boolean loaded;
        volatile boolean hidden;

        Banner(String adUnitId, int position, int size) {
            this.adUnitId = adUnitId;
            this.position = position;
            this.size = size;
        }
    }

    private static final Map<Integer, Banner> banners = new ConcurrentHashMap<>();

    private FirebaseAdMobBannerAdHelper() {}

    /** Creates banner `id`, shown; a second setup of the same id starts it afresh. */
    public static void setup(int id, String adUnitId, int position, int size) {
        banners.put(id, new Banner(adUnitId, position, size));
    }

    public static void loadRequest(int id) {
        Banner banner = find(id, "loadRequest");
        if (banner != null) {
            banner.loaded = true;
        }
    }

    public static void setIsHidden(int id, boolean hidden) {
        Banner banner = find(id, "setIsHidden");
        if (banner != null) {
            banner.hidden = hidden;
        }
    }

    public static void remove(int id) {
        if (banners.remove(id) == null) {
            DesktopLog.warn("FirebaseAdMobBannerAdHelper: remove of unknown banner " + id);
        }
    }

    /**
     * The banner's box in window pixels, origin at the top-left corner, y downward: x, y, width,
     * height. A banner that does not show (not set up, hidden, or banners off) is a band of
     * height 0 on the bottom edge, so that the table keeps no room for it: four zeros would be a
     * box at the top, and the table would leave the whole window below it free.
     */
    public static float[] getBoundingBox(int id) {
        Banner banner = banners.get(id);
        float windowWidth = DesktopDisplay.getWindowWidth();
        float windowHeight = DesktopDisplay.getWindowHeight();
        if (banner == null || banner.hidden || !DesktopDisplay.isBannerEnabled()) {
            return new float[] {0f, windowHeight, windowWidth, 0f};
        }
        float height = BANNER_HEIGHT_POINTS * DesktopDisplay.getDensity();
        return new float[] {0f, windowHeight - height, windowWidth, height};
    }

    /** Whether banner `id` has been asked to load; for the program's tests. */
    public static boolean isLoaded(int id) {
        Banner banner = banners.get(id);
        return banner != null && banner.loaded;
    }

    /** The ad unit id banner `id` was set up with, or null; for the program's tests. */
    public static String getAdUnitId(int id) {
        Banner banner = banners.get(id);
        return banner == null ? null : banner.adUnitId;
    }

    /** The position banner `id` was set up with, or -1; for the program's tests. */
    public static int getPosition(int id) {
        Banner banner = banners.get(id);
        return banner == null ? -1 : banner.position;
    }

    /** The size banner `id` was set up with, or -1; for the program's tests. */
    public static int getSize(int id) {
        Banner banner = banners.get(id);
        return banner == null ? -1 : banner.size;
    }

    private static Banner find(int id, String call) {
        Banner banner = banners.get(id);
        if (banner == null) {
            DesktopLog.warn("FirebaseAdMobBannerAdHelper: " + call + " of unknown banner " + id);
        }
        return banner;
    }
}
