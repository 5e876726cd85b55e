package quillmoss;

import quillmoss.desktop.DesktopLog;

/**
 * Opens the maker's other games and the review page. A desktop has no store to open, so each
 * call logs what it would open and is remembered, for the program's tests to read back.
 */
public final class MyGamesNativecall {
    private static volatile String lastCall = "";

    private MyGamesNativecall() {}

    public static void accessSolitaire() {
        record("accessSolitaire", "Solitaire");
    }

    public static void accessSpider() {
        record("accessSpider", "Spider");
    }

    public static void accessFreecell() {
        record("accessFreecell", "FreeCell");
    }

    public static void accessReviewPage() {
        record("accessReviewPage", "the review page");
    }

    /** The name of the last method called, or an empty text before the first call. */
    public static String getLastCall() {
        return lastCall;
    }

    private static void record(String method, String target) {
        lastCall = method;
        DesktopLog.info("MyGamesNativecall: would open " + target);
    }
}
