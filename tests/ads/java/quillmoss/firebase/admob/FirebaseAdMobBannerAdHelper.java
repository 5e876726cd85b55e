package quillmoss.firebase.admob;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * A scripted banner helper for the banner bridge's tests, first on their class path so that it
 * takes the place of the desktop's: it records every banner call in arrival order, answers
 * getBoundingBox with what the test set (also a missing or short array), and can hold the next
 * getBoundingBox call until the test lets it go.
 */
public final class FirebaseAdMobBannerAdHelper {
    private static final List<String> calls = new ArrayList<>();
    private static float[] answer = {0f, 0f, 0f, 0f};
    private static boolean holdArmed;
    private static CountDownLatch release = new CountDownLatch(0);
    private static CountDownLatch entered = new CountDownLatch(1);
    private static volatile Thread heldThread;
    private static volatile boolean heldCallReturned;

    private FirebaseAdMobBannerAdHelper() {}

    public static void setup(int id, String adUnitId, int position, int size) {
        record("setup(" + id + "," + adUnitId + "," + position + "," + size + ")");
    }

    public static void loadRequest(int id) {
        record("loadRequest(" + id + ")");
    }

    public static void setIsHidden(int id, boolean hidden) {
        record("setIsHidden(" + id + "," + hidden + ")");
    }

    public static void remove(int id) {
        record("remove(" + id + ")");
    }

    public static float[] getBoundingBox(int id) {
        record("getBoundingBox(" + id + ")");
        CountDownLatch held;
        float[] box;
        synchronized (FirebaseAdMobBannerAdHelper.class) {
            held = holdArmed ? release : null;
            holdArmed = false;
            box = answer;
        }
        if (held != null) {
            heldThread = Thread.currentThread();
            entered.countDown();
            awaitQuietly(held);
            heldCallReturned = true;
        }
        return box;
    }

    /** The calls so far, space-separated, in the order they arrived. */
    public static synchronized String calls() {
        return String.join(" ", calls);
    }

    /** Forgets the calls so far. */
    public static synchronized void clearCalls() {
        calls.clear();
    }

    /** Later boxes: the four values given. */
    public static synchronized void answerBox(float x, float y, float width, float height) {
        answer = new float[] {x, y, width, height};
    }

    /** Later boxes: an array of `count` values, or none at all (null) for a negative count. */
    public static synchronized void answerValues(int count) {
        answer = count < 0 ? null : new float[count];
    }

    /** The next getBoundingBox call waits inside until releaseHeldBox. */
    public static synchronized void holdNextBox() {
        holdArmed = true;
        release = new CountDownLatch(1);
        entered = new CountDownLatch(1);
        heldThread = null;
        heldCallReturned = false;
    }

    /** Blocks until the held call has begun. */
    public static void awaitHeldBox() {
        CountDownLatch latch;
        synchronized (FirebaseAdMobBannerAdHelper.class) {
            latch = entered;
        }
        awaitQuietly(latch);
    }

    /** Lets the held call go on; one that has not begun yet will not wait. */
    public static synchronized void releaseHeldBox() {
        holdArmed = false;
        release.countDown();
    }

    public static boolean heldBoxReturned() {
        return heldCallReturned;
    }

    /** Whether the thread of the held call is still attached to the VM (a live Java thread). */
    public static boolean isHeldThreadAttached() {
        Thread thread = heldThread;
        return thread != null && thread.isAlive();
    }

    private static synchronized void record(String call) {
        calls.add(call);
    }

    private static void awaitQuietly(CountDownLatch latch) {
        boolean interrupted = false;
        while (true) {
            try {
                latch.await();
                break;
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) {
            Thread.currentThread().interrupt();
        }
    }
}
