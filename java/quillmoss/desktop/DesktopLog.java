package quillmoss.desktop;

/** The Java side's log lines, in the native log's own "W/tag: text" shape, on standard error. */
public final class DesktopLog {
    private static final String TAG = "quillmoss";

    private DesktopLog() {}

    public static void info(String text) {
        write('I', text);
    }

    public static void warn(String text) {
        write('W', text);
    }

    private static void write(char priority, String text) {
        System.err.println(priority + "/" + TAG + ": " + text);
    }
}
