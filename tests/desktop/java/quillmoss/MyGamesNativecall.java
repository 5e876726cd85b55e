// A Java side whose every method throws: the native side must play on with neutral answers.
package quillmoss;

public final class MyGamesNativecall {
    private MyGamesNativecall() {}

    private static RuntimeException failure(String method) {
        return new IllegalStateException("throwing Java side: " + method);
    }

    public static void accessSolitaire() {
        throw failure("accessSolitaire");
    }

    public static void accessSpider() {
        throw failure("accessSpider");
    }

    public static void accessFreecell() {
        throw failure("accessFreecell");
    }

    public static void accessReviewPage() {
        throw failure("accessReviewPage");
    }

    public static String getLastCall() {
        throw failure("getLastCall");
    }
}
