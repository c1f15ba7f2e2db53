// blockhaven in a browser tab: the same scenes, behaviours and renderer as
// the desktop game, on the page's canvas (WebGL 2), its input events, the
// browser's audio and fetch(), and a data folder kept in IndexedDB. The page
// passes the game's options as arguments (see web/page/index.html); the
// browser drives the frames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/game/GameOptions.h"
#include "app/web/WebInput.h"
#include "content/BuildList.h"
#include "content/behaviours/NoticeOverlay.h"
#include "content/behaviours/TextField.h"
#include "platform/backends/gl/GlRenderer.h"
#include "platform/backends/gl/UiEventSystem.h"
#include "platform/backends/gl/UiTree.h"
#include "platform/backends/hostbridge/NoHostBridge.h"
#include "platform/backends/hostbridge/SimHostBridge.h"
#include "platform/backends/openal/OpenAlAudio.h"
#include "platform/backends/settings/Settings.h"
#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/backends/web/WebCanvas.h"
#include "platform/backends/web/WebFetchClient.h"
#include "platform/backends/web/WebPlatform.h"
#include "platform/backends/web/WebStorage.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputMapper.h"
#include "platform/input/InputScript.h"
#include "platform/services/HostBridge.h"
#include "platform/services/Notices.h"

namespace {

using namespace bh;

// clang-format off
EM_JS(void, BhTellPage, (const char* what, const char* detail), {
  if (Module["onBhEvent"]) Module["onBhEvent"](UTF8ToString(what), UTF8ToString(detail));
});
EM_JS(void, BhFetchFullFont, (), {
  if (Module["bhFetchFullFont"]) Module["bhFetchFullFont"]();
});
// Closing a tab is how people quit in a browser: the page says so with
// pagehide (and a hidden page may never be shown again).
EM_JS(void, BhWatchPageHide, (), {
  window.addEventListener("pagehide", function() { if (Module["_bh_web_background"]) Module["_bh_web_background"](); });
});
EM_JS(void, BhSetCursorHidden, (const char* selector, int hidden), {
  var c = document.querySelector(UTF8ToString(selector));
  if (c) c.style.cursor = hidden ? "none" : "";
});
// clang-format on

class SilentAudio : public FrameListener {
 public:
  void OnFrameEnd(Engine& engine) override {
    for (AudioSource* s : engine.FindObjectsOfType<AudioSource>(true)) s->TakeCommands();
  }
};

// Everything the running game holds; it lives until the tab closes.
struct WebGame {
  Engine engine;
  web::WebCanvas canvas;
  sdl::InputMapper mapper;
  std::unique_ptr<web::WebInput> input;
  sdl::InputScript script;
  bool hasScript = false;
  bool fixedStep = false;
  double quitAfter = -1;
  gl::UiEventSystem uiEvents;
  std::unique_ptr<gl::GlRenderer> renderer;
  std::unique_ptr<openal::OpenAlAudio> audio;
  SilentAudio silent;
  std::shared_ptr<web::WebFetchClient> web;
  double lastFrameMs = 0;
  std::string shownScene;
  bool cursorHidden = false;
  bool typing = false;
  bool fullFontAsked = false;
  bool quitting = false;
  // A failing write to IndexedDB was said in the window; said again only
  // after a write succeeded in between.
  bool toldWritesFailing = false;
  bool ended = false;
};

WebGame* theGame = nullptr;

// The game's quit: the behaviours' quit hooks (the world saves), then, when
// that left a notice the player must answer (the world could not be saved),
// frames go on until it is answered, as on the desktop.
void BeginQuit(WebGame& g) {
  if (g.quitting) return;
  g.quitting = true;
  g.quitAfter = -1;
  g.engine.Quit();
}

void EndGame(WebGame& g) {
  if (g.ended) return;
  g.ended = true;
  emscripten_cancel_main_loop();
  g.engine.prefs().Save();
  g.engine.log.Info("Blockhaven: quit after " + std::to_string(g.engine.time()) + " s");
  // What the quit saved goes to IndexedDB before the page is told.
  web::FlushDataFolder();
  BhTellPage("quit", "");
}

void Frame() {
  WebGame& g = *theGame;
  double now = emscripten_get_now();
  float dt = g.fixedStep || g.lastFrameMs == 0 ? 1.0f / 60.0f : float((now - g.lastFrameMs) / 1000.0);
  g.lastFrameMs = now;
  // Same cap as the desktop loop: a tab left in the background comes back
  // without a leap of game time.
  dt = std::min(std::max(dt, 0.0f), 0.1f);

  if (g.canvas.FollowWindow() || g.engine.screen.width != g.canvas.width()) {
    g.engine.screen.width = g.canvas.width();
    g.engine.screen.height = g.canvas.height();
  }
  if (g.input->sawTouch()) g.uiEvents.useTouches = true;
  if (g.hasScript) g.script.Apply(g.engine.time() + dt, g.mapper);
  g.mapper.Flush(g.engine.input);
  g.engine.Step(dt);  // the renderer draws as a frame listener

  g.input->ApplyCursor(g.engine.input);
  bool hide = !g.engine.input.cursorVisible || g.engine.input.cursorLockState == CursorLockMode::Locked;
  if (hide != g.cursorHidden) {
    g.cursorHidden = hide;
    BhSetCursorHidden(g.canvas.selector().c_str(), hide ? 1 : 0);
  }
  // While a text field has the focus the page focuses its hidden input, so
  // a phone shows its keyboard.
  if (content::TextField::AnyFocused() != g.typing) {
    g.typing = !g.typing;
    BhTellPage("typing", g.typing ? "1" : "0");
  }
  if (g.engine.activeSceneName() != g.shownScene) {
    g.shownScene = g.engine.activeSceneName();
    BhTellPage("scene", g.shownScene.c_str());
  }
  if (web::DataWritesFailing() != g.toldWritesFailing) {
    g.toldWritesFailing = !g.toldWritesFailing;
    if (g.toldWritesFailing) {
      const std::string why = web::DataLastWriteError();
      g.engine.log.Error("browser storage: saving failed: " + why);
      Notice n;
      n.title = "Your progress cannot be saved";
      n.text = "The browser refused to store the game's data (" + why +
               "). Free some space for this site or allow it to keep data; the game keeps trying.";
      Notices(g.engine).Post(std::move(n));
    }
  }
  if (g.quitAfter >= 0 && g.engine.time() + 1e-9 >= g.quitAfter) BeginQuit(g);
  if (g.engine.quitRequested() || g.engine.platform().QuitRequested()) BeginQuit(g);
  if (g.quitting && !Notices(g.engine).HoldsQuit()) EndGame(g);
}

// A hidden tab may never come back (phones close background tabs without
// asking), and a closed one certainly does not: the world and the store are
// saved now, and the data folder is sent to IndexedDB, as at a quit.
void GoToBackground(bool pageGoing) {
  if (!theGame || theGame->ended) return;
  theGame->engine.SendToBackground();
  if (pageGoing)
    web::FlushDataFolderNow();
  else
    web::FlushDataFolder();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) GoToBackground(false);
  return EM_FALSE;
}

// Options only the page gives: a fixed 1/60 s frame (repeatable scripted
// runs) and a drawing buffer kept after the frame (tests read it back).
bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  for (auto it = args.begin(); it != args.end(); ++it)
    if (*it == flag) {
      args.erase(it);
      return true;
    }
  return false;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void bh_web_background() { GoToBackground(true); }

// Read by the browser tests and handy in the console: the buttons on screen
// with their places in CSS pixels of the canvas (origin top left).
extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_buttons() {
  static std::string out;
  out = "[";
  if (theGame) {
    double r = theGame->canvas.pixelRatio();
    int h = theGame->canvas.height();
    gl::VisitUi(theGame->engine, [&](GameObject& o) {
      auto* b = o.GetComponent<Button>();
      auto* rt = o.GetComponent<RectTransform>();
      if (!b || !rt || !b->interactable) return;
      Rect s = rt->ScreenRect();
      char buf[256];
      std::string name;
      for (char c : o.name)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) name += c;
      std::snprintf(buf, sizeof buf, "%s{\"name\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}",
                    out.size() > 1 ? "," : "", name.c_str(), s.x / r, (h - s.y - s.height) / r, s.width / r,
                    s.height / r);
      out += buf;
    });
  }
  out += "]";
  return out.c_str();
}

// The touch layout's button areas in CSS pixels of the canvas (origin top
// left), for the browser tests: they are drawn, not interface buttons.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_touch_areas() {
  static std::string out;
  out = "[";
  if (theGame) {
    double r = theGame->canvas.pixelRatio();
    int h = theGame->canvas.height();
    const TouchLayout& layout = theGame->engine.input.touchLayout;
    for (const TouchButtonArea& a : layout.buttons) {
      std::string name = a.key == KeyCode::Escape ? "Escape" : a.mouseButton >= 0 ? "Mouse" : "";
      for (char c : a.button)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) name += c;
      char buf[256];
      std::snprintf(buf, sizeof buf, "%s{\"name\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}",
                    out.size() > 1 ? "," : "", name.c_str(), a.rect.x / r, (h - a.rect.y - a.rect.height) / r,
                    a.rect.width / r, a.rect.height / r);
      out += buf;
    }
    out += std::string(out.size() > 1 ? "," : "") + "{\"active\":" + (layout.active ? "true" : "false") + "}";
  }
  out += "]";
  return out.c_str();
}

// Text from the page's hidden input: what a phone's on-screen keyboard typed.
extern "C" EMSCRIPTEN_KEEPALIVE void bh_web_text(const char* typed) {
  if (theGame && typed) theGame->input->OnText(typed);
}

// The game's clock in seconds, for tests that must act at a point of a run.
extern "C" EMSCRIPTEN_KEEPALIVE double bh_web_time() { return theGame ? theGame->engine.time() : 0; }

// The page has written the full fallback font into the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void bh_web_font_ready(const char* path) {
  if (!theGame || !theGame->renderer || !path) return;
  if (theGame->renderer->font().AddFontFile(path))
    theGame->engine.log.Info(std::string("renderer: full fallback font read from ") + path);
}

// The preference store's entries as JSON, read-only (tests and the console).
// The notice shown now, for the page's tests: its title, or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_notice() {
  static std::string out;
  const Notice* n = theGame ? Notices(theGame->engine).Current() : nullptr;
  out = n ? n->title : "";
  return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_preferences() {
  static std::string out;
  out = "{";
  if (theGame) {
    for (const PreferenceStore::Entry& e : theGame->engine.prefs().Entries()) {
      std::string key;
      for (char c : e.key)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) key += c;
      if (e.kind != PreferenceStore::Kind::Int) continue;
      out += (out.size() > 1 ? ",\"" : "\"") + key + "\":" + std::to_string(e.intValue);
    }
  }
  out += "}";
  return out.c_str();
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  theGame = new WebGame();
  WebGame& g = *theGame;
  Engine& engine = g.engine;
  engine.log.sink = [](const LogLine& l) {
    if (l.level == LogLevel::Error)
      std::fprintf(stderr, "[error] %s\n", l.text.c_str());
    else
      std::printf("%s\n", l.text.c_str());
  };
  g.fixedStep = TakeFlag(args, "--fixed-step");
  bool keepFrames = TakeFlag(args, "--keep-frames");

  // Settings options (--set, --host, ...) first; the rest are the game's.
  Log scratchLog;
  Settings scratch;
  std::vector<std::string> own = scratch.ApplyCommandLine(args, scratchLog);
  for (const LogLine& l : scratchLog.lines()) engine.log.Error("blockhaven: " + l.text);
  own.insert(own.begin(), {"--host", scratch.Get(setting::kHostBackend, "none")});
  game::GameOptions opts;
  std::string error;
  if (!game::ParseGameOptions(own, opts, error)) {
    engine.log.Error("blockhaven: " + error);
    BhTellPage("error", error.c_str());
    return 1;
  }

  const int32_t runSeed = opts.seed ? *opts.seed : static_cast<int32_t>(emscripten_random() * 2147483647.0);
  engine.random.InitState(runSeed);
  engine.contentRandom.InitState(runSeed ^ 0x5bd1e995);
  std::filesystem::path dataDir = web::DataFolder();
  engine.SetDataPath(dataDir);
  engine.SetPlatform(std::make_shared<web::WebPlatform>(engine.log));

  std::string hostBackend = InstallSettings(engine, dataDir, args, nullptr)->Get(setting::kHostBackend, "none");
  if (hostBackend != "sim" && hostBackend != "none") {
    engine.log.Info("host bridge: '" + hostBackend + "' is not in the browser; running without a host");
    hostBackend = "none";
  }
  if (auto store = OpenSqlitePreferenceStore(dataDir, engine.log)) {
    engine.SetPreferenceStore(store);
  } else {
    engine.log.Error("preferences: the store in the browser cannot be opened; progress is kept for this run only");
  }
  // The same timeout setting as the desktop client; the same size cap.
  web::WebFetchClient::Options webOptions;
  double timeout = Settings::Of(engine).GetNumber(setting::kWebTimeout, 10.0);
  if (timeout > 0 && timeout < 3600) webOptions.timeoutMs = static_cast<long>(timeout * 1000.0);
  g.web = web::InstallWebFetchClient(engine, webOptions);
  // No Java in a browser: the host is none or the simulated one.
  const Settings& settings = Settings::Of(engine);
  if (hostBackend == "sim")
    InstallHostBridge(engine, std::make_shared<SimHostBridge>(settings.Get(setting::kSimFailAds),
                                                              settings.GetNumber(setting::kSimReplyDelay, 0.5)));
  else
    InstallHostBridge(engine, std::make_shared<NoHostBridge>());

  std::vector<SceneEntry> scenes = content::GameBuildList();
  engine.SetBuildList(scenes);
  engine.SetMissingScene(content::SceneInsteadOf);
  std::string first = opts.scene.empty() ? scenes.front().name : opts.scene;
  if (engine.SceneIndexOf(first) < 0) {
    engine.log.Error("blockhaven: no scene named '" + first + "'");
    BhTellPage("error", ("no scene named " + first).c_str());
    return 2;
  }

  if (!g.canvas.Create("#canvas", keepFrames, error)) {
    engine.log.Error("blockhaven: " + error);
    BhTellPage("no-webgl2", error.c_str());
    return 1;
  }
  engine.screen.width = g.canvas.width();
  engine.screen.height = g.canvas.height();

  g.input = std::make_unique<web::WebInput>(g.mapper, g.canvas);
  engine.AddFrameListener(&g.uiEvents);
  g.renderer = std::make_unique<gl::GlRenderer>(engine.log);
  if (g.renderer->ok()) {
    engine.AddFrameListener(g.renderer.get());
    // The build carries the fonts cut to the game's own characters; the
    // first one they lack (a typed name) fetches the whole fallback font.
    g.renderer->font().onGlyphMissing = [&g] {
      if (g.fullFontAsked) return;
      g.fullFontAsked = true;
      BhFetchFullFont();
    };
  } else {
    engine.log.Error("renderer: not available, nothing is drawn");
    g.renderer.reset();
  }
  // The browser starts the sound once the player first presses or taps.
  g.audio = openal::OpenAlAudio::OpenDefault(engine.log);
  if (g.audio)
    engine.AddFrameListener(g.audio.get());
  else
    engine.AddFrameListener(&g.silent);

  if (!opts.script.empty()) {
    if (!sdl::InputScript::Load(opts.script, engine.log, g.script)) return 1;
    g.hasScript = true;
  }
  g.quitAfter = opts.quitAfter;

  engine.log.Info("Blockhaven: scene " + first + ", data in the browser (" + dataDir.string() + ")");
  // Above every scene: problems said where the player looks.
  content::InstallNoticeOverlay(engine);
  engine.LoadSceneNow(first);
  BhTellPage("started", first.c_str());
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  BhWatchPageHide();
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
