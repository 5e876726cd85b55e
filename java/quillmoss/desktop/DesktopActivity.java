package quillmoss.desktop;

/**
 * The desktop's stand-in for the app's activity: the object the native side keeps as "the
 * activity" and hands to the ad SDK as the ad parent. The window itself belongs to the native
 * desktop program, which reports its size through {@link DesktopDisplay}.
 */
public final class DesktopActivity {
    public DesktopActivity() {}

    @Override
    public String toString() {
        return "DesktopActivity";
    }
}
