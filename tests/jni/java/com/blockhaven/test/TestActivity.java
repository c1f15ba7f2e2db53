package com.blockhaven.test;

import java.util.ArrayList;
import java.util.List;

/**
 * A host activity for the bridge tests. Every host method records its call with
 * its arguments; show requests answer the way an ad host does, from a thread of
 * the host rather than the game's.
 */
public class TestActivity {
    private static final List<String> calls = new ArrayList<>();
    /** Ad id whose show request fails instead of closing. */
    public static int failId = -1;

    public static void install() {
        synchronized (calls) {
            calls.clear();
        }
        failId = -1;
        GameBridge.currentActivity = new TestActivity();
    }

    public static void uninstall() {
        GameBridge.currentActivity = null;
    }

    public static String[] takeCalls() {
        synchronized (calls) {
            String[] out = calls.toArray(new String[0]);
            calls.clear();
            return out;
        }
    }

    /** Sends n messages at once, each from its own thread. */
    public static void burst(int n) throws InterruptedException {
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < n; i++) {
            final String payload = "click " + i;
            Thread t = new Thread(() -> GameBridge.sendMessageToGame("SDKManager", "onAdClick", payload));
            threads.add(t);
            t.start();
        }
        for (Thread t : threads) {
            t.join();
        }
    }

    private static void record(String call) {
        synchronized (calls) {
            calls.add(call);
        }
    }

    private static void reply(String method, String payload) {
        Thread t = new Thread(() -> GameBridge.sendMessageToGame("SDKManager", method, payload));
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void adReply(String method, String type, int id, String msg) {
        reply(method, "{\"type\":\"" + type + "\",\"param\":\"" + id + "\",\"msg\":\"" + msg + "\"}");
    }

    private static void show(String name, String type, int id, String ending) {
        record(name + "(" + id + ")");
        if (id == failId) {
            adReply("onAdFailed", type, id, "no fill");
        } else if (ending != null) {
            adReply("onAdShow", type, id, "shown");
            adReply(ending, type, id, "done");
        }
    }

    public void initInterstitialAd(String key, String openId, int adId, int limit) {
        record("initInterstitialAd(" + key + "," + openId + "," + adId + "," + limit + ")");
    }

    public void initNativeAds(String[] ids, String openId, int param, int limit) {
        record("initNativeAds([" + String.join("|", ids) + "]," + openId + "," + param + "," + limit + ")");
    }

    public String getChannel() {
        record("getChannel()");
        return "渠道🎮-test";
    }

    public void showBanner(int id) { show("showBanner", "banner", id, null); }
    public void closeBanner(int id) { record("closeBanner(" + id + ")"); }
    public void showNativeBanner(int id) { show("showNativeBanner", "banner", id, null); }
    public void closeNativeBanner(int id) { record("closeNativeBanner(" + id + ")"); }
    public void showInterstitialAd(int id) { show("showInterstitialAd", "interstitial", id, "onAdClose"); }
    public void showRewardVideo(int id) { show("showRewardVideo", "reward", id, "onAdComplete"); }
    public void showFullVideo(int id) { show("showFullVideo", "fullVideo", id, "onAdClose"); }
    public void showNativeInterstitialAd(int id) { show("showNativeInterstitialAd", "interstitial", id, "onAdClose"); }
    public void showSplashAd() { record("showSplashAd()"); }
    public void showMultipleNativeInterstitialAd(int id) {
        show("showMultipleNativeInterstitialAd", "interstitial", id, "onAdClose");
    }
    public void showNativePatch(int id) { show("showNativePatch", "patch", id, "onAdClose"); }
    public void closeNativePatch(int id) { record("closeNativePatch(" + id + ")"); }
    public void showWaterFallBannerAd(int id) { show("showWaterFallBannerAd", "banner", id, null); }
    public void closeWaterFallBannerAd(int id) { record("closeWaterFallBannerAd(" + id + ")"); }
    public void showWaterFallInterstitialAd(int id) {
        show("showWaterFallInterstitialAd", "interstitial", id, "onAdClose");
    }
    public void showWaterFallRewardAd(int id) { show("showWaterFallRewardAd", "reward", id, "onAdComplete"); }
    public void showWaterFallPatchAd(int id) { show("showWaterFallPatchAd", "patch", id, "onAdClose"); }
    public void closeWaterFallPatchAd(int id) { record("closeWaterFallPatchAd(" + id + ")"); }
    public void showWaterFallFloatIconAd(int id) { show("showWaterFallFloatIconAd", "floatIcon", id, null); }
    public void closeWaterFallFloatIconAd(int id) { record("closeWaterFallFloatIconAd(" + id + ")"); }

    public String getWaterFallSetting(int first, int second) {
        record("getWaterFallSetting(" + first + "," + second + ")");
        return "{\"order\":[" + first + "," + second + "]}";
    }

    public void showToast(String message) { record("showToast(" + message + ")"); }

    public void pay(String productName, String productDesc, int amount, int param) {
        record("pay(" + productName + "," + productDesc + "," + amount + "," + param + ")");
        reply("paySuccess", "{\"param\":\"" + param + "\",\"msg\":\"支付成功\"}");
    }

    public void verified() { record("verified()"); }

    public void jump(int kind) {
        record("jump(" + kind + ")");
        if (kind < 0) {
            throw new IllegalArgumentException("bad kind " + kind);
        }
    }

    public void showPrivacyDialog(int kind) { record("showPrivacyDialog(" + kind + ")"); }
    public void onQuitGame() { record("onQuitGame()"); }
    public void tdEvent(String eventId, String desc) { record("tdEvent(" + eventId + "," + desc + ")"); }
}
