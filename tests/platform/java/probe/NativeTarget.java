package probe;

/** Java native methods for the native side to register, and Java callers that run them. */
public final class NativeTarget {
    private NativeTarget() {}

    private static native void callback(int number, String a, String b);

    private static native void unregistered(int number, String a, String b);

    public static void fire(int number, String a, String b) {
        callback(number, a, b);
    }

    public static void fireUnregistered(int number, String a, String b) {
        unregistered(number, a, b);
    }
}
