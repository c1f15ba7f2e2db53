package com.blockhaven.test;

/** The host class the game reaches: holds the current activity and the game's native entry. */
public class GameBridge {
    public static TestActivity currentActivity;

    /** Registered by the game; queues a message for the object named {@code object}. */
    public static native void sendMessageToGame(String object, String method, String arg);
}
