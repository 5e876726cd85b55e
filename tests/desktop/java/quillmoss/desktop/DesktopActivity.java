// A Java side whose every method throws: the native side must play on with neutral answers.
// The activity itself is made, so that the calls that need one are reached and throw too.
package quillmoss.desktop;

public final class DesktopActivity {
    public DesktopActivity() {}
}
