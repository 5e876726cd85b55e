package probe;

import java.lang.management.ManagementFactory;

/** Records, as one text, the last call it received and the arguments that came with it. */
public final class ArgumentProbe {
    private static volatile String last = "";

    private ArgumentProbe() {}

    public static String last() {
        return last;
    }

    public static void reset() {
        last = "";
    }

    public static void noArgs() {
        last = "noArgs()";
    }

    public static void text(String text) {
        last = "text(" + text + ")";
    }

    public static void flag(boolean flag) {
        last = "flag(" + flag + ")";
    }

    public static void twoTexts(String a, String b) {
        last = "twoTexts(" + a + "," + b + ")";
    }

    public static void list(String[] texts) {
        last = "list(" + describe(texts) + ")";
    }

    public static void textAndList(String text, String[] texts) {
        last = "textAndList(" + text + "," + describe(texts) + ")";
    }

    public static void five(String a, String b, double number, String c, String d) {
        last = "five(" + a + "," + b + "," + number + "," + c + "," + d + ")";
    }

    public static void banner(int id, String unit, int position, int size) {
        last = "banner(" + id + "," + unit + "," + position + "," + size + ")";
    }

    public static void idFlag(int id, boolean flag) {
        last = "idFlag(" + id + "," + flag + ")";
    }

    public static boolean yes() {
        return true;
    }

    public static boolean no() {
        return false;
    }

    public static String greeting() {
        return "ok";
    }

    public static String nothing() {
        return null;
    }

    public static int twice(int value) {
        return 2 * value;
    }

    public static float half(float value) {
        return value / 2;
    }

    public static float[] floats(int count) {
        float[] values = new float[count];
        for (int i = 0; i < count; ++i) {
            values[i] = i + 0.5f;
        }
        return values;
    }

    public static float[] noFloats() {
        return null;
    }

    public static void fails() {
        throw new IllegalStateException("probe failure");
    }

    public static String failsWithText() {
        throw new IllegalStateException("probe failure");
    }

    public static int liveThreads() {
        return ManagementFactory.getThreadMXBean().getThreadCount();
    }

    private static String describe(String[] texts) {
        if (texts == null) {
            return "null";
        }
        return texts.length + ":[" + String.join("|", texts) + "]";
    }
}
