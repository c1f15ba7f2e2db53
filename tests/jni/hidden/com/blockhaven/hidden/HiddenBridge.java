package com.blockhaven.hidden;

import com.blockhaven.test.TestActivity;

/**
 * A host class kept out of the class path: only a class loader of its own
 * sees it, as only the app's loader sees an app's classes on a phone.
 */
public class HiddenBridge {
    public static TestActivity currentActivity = new TestActivity();

    public static native void sendMessageToGame(String object, String method, String arg);
}
