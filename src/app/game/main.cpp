// blockhaven: the desktop game. Opens the window (or an offscreen context),
// picks the real services (SQLite store, OpenAL, the chosen host bridge),
// loads the first scene and runs the frame loop until the game quits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Version.h"
#include "app/Backends.h"
#include "app/game/FollowSettings.h"
#include "app/game/FrameStats.h"
#include "app/game/GameOptions.h"
#include "content/BuildList.h"
#include "content/behaviours/NoticeOverlay.h"
#include "platform/backends/curl/CurlWebClient.h"
#include "platform/backends/gl/GlRenderer.h"
#include "platform/backends/gl/UiEventSystem.h"
#include "platform/backends/openal/OpenAlAudio.h"
#include "platform/backends/sdl/GameLoop.h"
#include "platform/backends/sdl/MessageWindow.h"
#include "platform/backends/sdl/SdlPlatform.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/backends/settings/Settings.h"
#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/engine/Engine.h"
#include "platform/services/DataFolderLock.h"
#include "platform/services/FileSafety.h"
#include "platform/services/HeapWarmup.h"
#include "platform/services/Notices.h"

namespace {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "blockhaven";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "blockhaven";
  return std::filesystem::current_path() / "blockhaven-data";
}

// Without an audio device the sources' play commands are still taken each
// frame, so a long silent run does not pile them up.
class SilentAudio : public bh::FrameListener {
 public:
  void OnFrameEnd(bh::Engine& engine) override {
    for (bh::AudioSource* s : engine.FindObjectsOfType<bh::AudioSource>(true)) s->TakeCommands();
  }
};

// The whole run; `quickExit` is set when what is left after it is only
// freeing memory, which the end of the process does at once.
int Play(int argc, char** argv, bool& quickExit) {
  using namespace bh;
  std::vector<std::string> args(argv + 1, argv + argc);
  game::GameOptions opts;
  std::string error;
  std::vector<std::string> own = args;
  // Settings options (--set, --host, ...) first; the rest are the game's.
  Log scratchLog;
  Settings scratch;
  own = scratch.ApplyCommandLine(args, scratchLog);
  // A --set that puts one control on two actions is refused here too.
  scratch.RefuseBindingClashes(scratchLog);
  for (const LogLine& l : scratchLog.lines()) std::cerr << "blockhaven: " << l.text << "\n";
  if (!scratchLog.lines().empty()) return 2;
  // Only so that a bad --host on the command line is refused with the usage;
  // the bridge is picked from the installed settings below.
  own.insert(own.begin(), {"--host", scratch.Get(setting::kHostBackend, "none")});
  if (!game::ParseGameOptions(own, opts, error)) {
    std::cerr << "blockhaven: " << error << "\n" << game::Usage();
    return 2;
  }
  if (opts.help) {
    std::cout << game::Usage();
    return 0;
  }
  if (opts.version) {
    std::cout << "blockhaven " << kVersion << "\n";
    return 0;
  }

  // Declared before the engine so it is released after the engine's last
  // writes (the preference store commits when the engine lets it go).
  DataFolderLock folderLock;
  Engine engine;
  engine.log.sink = [](const LogLine& l) {
    std::fprintf(stderr, "%s%s\n", l.level == LogLevel::Error ? "[error] " : "", l.text.c_str());
  };
  // Each run of the game starts the shared generator somewhere new, so a
  // fresh sandbox world differs from the last one. Inside the game the
  // generator stays the one deterministic source; --seed repeats a run.
  const int32_t runSeed = opts.seed ? *opts.seed : static_cast<int32_t>(std::random_device{}());
  engine.random.InitState(runSeed);
  // The game's own draws (footsteps, a suggested seed) start elsewhere, and
  // repeat with --seed too.
  engine.contentRandom.InitState(runSeed ^ 0x5bd1e995);

  std::filesystem::path dataDir = opts.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(opts.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  // Said once, in the log and in the window; nothing later repeats it (no
  // store is opened there and the world does not look for a save in it).
  const bool folderUsable = !ec;
  if (!folderUsable) {
    const std::string why = ec.message();
    engine.log.Error("data folder " + dataDir.string() + " cannot be made: " + why +
                     "; progress is kept for this run only");
    Notice n;
    n.title = "Your progress cannot be saved";
    n.text =
        "The data folder " + dataDir.string() + " cannot be made (" + why + "). Progress is kept for this run only.";
    Notices(engine).Post(std::move(n));
  }
  // One game per data folder: a second one would blend its saves with ours.
  // Held until the process ends, the last save at quit included.
  bool savesKept = folderUsable;
  auto cannotSave = [&](const std::string& why) {
    engine.log.Error("data folder " + dataDir.string() + " cannot be written: " + why +
                     "; progress is kept for this run only");
    Notice n;
    n.title = "Your progress cannot be saved";
    n.text = "The data folder " + dataDir.string() + " cannot be written (" + why +
             "). You can play, but progress is kept for this run only.";
    Notices(engine).Post(std::move(n));
    savesKept = false;
  };
  if (folderUsable) {
    folderLock = DataFolderLock::Acquire(dataDir);
    std::string why;
    const bool writable = DataFolderLock::CanWriteFolder(dataDir, why);
    if (folderLock.state() == DataFolderLock::State::Busy) {
      const std::string text =
          "Blockhaven is already running with the data folder " + dataDir.string() + "; quit that game first.";
      std::cerr << "blockhaven: " << text << "\n";
      if (!opts.headless) sdl::ShowMessageWindow("Blockhaven", text);
      return 1;
    }
    if (!folderLock.held() && writable) {
      // Unlocked, a second game or the tool could write beside this one.
      const std::string text = "Blockhaven cannot lock its data folder " + dataDir.string() + " (" +
                               folderLock.error() + "), so it does not start there. Remove or fix " +
                               (dataDir / DataFolderLock::kFileName).string() + ", or pick another --data-dir.";
      std::cerr << "blockhaven: " << text << "\n";
      if (!opts.headless) sdl::ShowMessageWindow("Blockhaven", text);
      return 1;
    }
    // Nobody here can write the folder: play on, saving nothing, and say so.
    if (!writable) cannotSave(why);
    if (folderLock.held() && writable) {
      // What a killed game or tool left of a save it was writing, here and
      // in the worlds' folders; ours to remove now that no one else can be
      // writing here.
      const int removed = files::RemoveStaleTemporaries(dataDir, std::time(nullptr), 2);
      if (removed > 0)
        engine.log.Info("data folder: removed " + std::to_string(removed) + " unfinished save file" +
                        (removed == 1 ? "" : "s") + " left by an interrupted run");
    }
  }
  engine.SetSavesKept(savesKept);
  // The GL context's buffers and the programs' compiling, then the first
  // frame's big blocks (the sun's shadow map is 16 MB in a software driver,
  // the meshes beside it) find their pages already in memory; see HeapWarmup.
  HeapWarmup contextWarmup = HeapWarmup::Start(size_t(28) << 20);
  HeapWarmup frameWarmup = HeapWarmup::Start(size_t(20) << 20);
  // The first scene's slow content is made on other threads while the
  // services, the window and the renderer start here.
  content::ScenePreparation preparation =
      content::PrepareScene(opts.scene.empty() ? content::GameBuildList().front().name : opts.scene);
  // So is the sound device, asking the sound server (headless runs have none).
  openal::DeviceOpening audioOpening = opts.headless ? openal::DeviceOpening() : openal::DeviceOpening::Start();
  engine.SetDataPath(dataDir);
  // "Visit our site" opens the user's browser; a headless run only logs it.
  engine.recording = (opts.headless || !opts.screenshots.empty()) && !opts.showMarks;
  engine.SetPlatform(std::make_shared<sdl::SdlPlatform>(engine.log, opts.headless));

  // The command line over the data folder's settings file over the defaults.
  std::string hostBackend = InstallSettings(engine, dataDir, args, nullptr)->Get(setting::kHostBackend, "none");
  // Problems of the store are said in the window once (later failures of the
  // same store add nothing the player can act on) and fail a headless run.
  // Shared with the store, which may still call from the engine's teardown
  // after this function's locals are gone: by then it only takes note.
  struct StoreWatch {
    bool failed = false;
    bool tellPlayer = true;
  };
  auto storeWatch = std::make_shared<StoreWatch>();
  // Whichever way this function ends, before the engine goes.
  struct QuietAtEnd {
    std::shared_ptr<StoreWatch> watch;
    ~QuietAtEnd() { watch->tellPlayer = false; }
  } quietAtEnd{storeWatch};
  auto storeProblem = [&engine, storeWatch](const std::string& text) {
    const bool first = !storeWatch->failed;
    storeWatch->failed = true;
    if (!first || !storeWatch->tellPlayer) return;
    Notice n;
    n.title = "Your progress cannot be saved";
    n.text = text;
    Notices(engine).Post(std::move(n));
  };
  std::shared_ptr<SqlitePreferenceStore> store;
  if (!savesKept) {
    // Already said: the engine's in-memory store keeps this run's progress.
  } else if ((store = OpenSqlitePreferenceStore(dataDir, engine.log, storeProblem))) {
    engine.SetPreferenceStore(store);
  } else {
    engine.log.Error("preferences: the store in " + dataDir.string() +
                     " cannot be opened; progress is kept for this run only");
  }
  // The remote ad switch asks the web through this client, polled each frame.
  std::shared_ptr<CurlWebClient> web = InstallCurlWebClient(engine, CurlOptionsFrom(Settings::Of(engine)));
  InstallHostBridge(engine, CreateHostBridge(hostBackend, Settings::Of(engine), engine.log));

  std::vector<SceneEntry> scenes = content::GameBuildList();
  engine.SetBuildList(scenes);
  engine.SetMissingScene(content::SceneInsteadOf);
  std::string first = opts.scene.empty() ? scenes.front().name : opts.scene;
  if (engine.SceneIndexOf(first) < 0) {
    std::string names;
    for (auto& s : scenes) names += (names.empty() ? "" : ", ") + s.name;
    std::cerr << "blockhaven: no scene named '" << first << "' (scenes: " << names << ")\n";
    return 2;
  }

  sdl::WindowOptions wo;
  wo.width = opts.width;
  wo.height = opts.height;
  wo.fullscreen = opts.fullscreen;
  wo.headless = opts.headless;
  wo.vsync = SettingsService::Of(engine).GetSwitch(setting::kVsync);
  wo.beforeContext = [&contextWarmup] { contextWarmup.Release(); };
  auto window = sdl::SdlWindow::Create(wo, engine.log, error);
  if (!window) {
    std::cerr << "blockhaven: " << error << "\n";
    return 1;
  }
  engine.screen.width = opts.width;
  engine.screen.height = opts.height;

  // Clicks first, so what a button changes is drawn in the same frame.
  gl::UiEventSystem uiEvents;
  engine.AddFrameListener(&uiEvents);
  std::unique_ptr<gl::GlRenderer> renderer;
  if (window->hasGl()) {
    renderer = std::make_unique<gl::GlRenderer>(engine.log);
    if (renderer->ok()) {
      engine.AddFrameListener(renderer.get());
    } else {
      engine.log.Error("renderer: not available, nothing is drawn");
      renderer.reset();
    }
  }
  // Headless runs are for machines and scripts: no sound.
  std::unique_ptr<openal::OpenAlAudio> audio = audioOpening.Take(engine.log);
  SilentAudio silent;
  if (audio) {
    engine.AddFrameListener(audio.get());
  } else {
    engine.AddFrameListener(&silent);
  }

  // Volumes and v-sync follow the settings, the options screen's included.
  game::SettingsFollower follower([&](const SettingsService& s) {
    window->SetVsync(s.GetSwitch(setting::kVsync));
    if (!audio) return;
    const game::PlayerVolumes v = game::VolumesFrom(s);
    audio->masterVolume = v.master;
    audio->musicVolume = v.music;
    audio->effectsVolume = v.effects;
  });
  engine.AddFrameListener(&follower);

  sdl::InputScript script;
  sdl::LoopOptions loop;
  if (!opts.script.empty()) {
    if (!sdl::InputScript::Load(opts.script, engine.log, script)) return 1;
    loop.script = &script;
  }
  for (auto& s : opts.screenshots) loop.screenshots.push_back({s.time, s.path, false});
  loop.quitAfter = opts.quitAfter;
  game::FrameStats frameStats;
  if (!opts.frameStats.empty()) loop.frameDone = [&](double ms) { frameStats.Add(engine.time(), ms); };
  loop.fixedStep = opts.headless;
  loop.canAsk = !opts.headless;
  loop.takeScreenshot = [&](const std::string& path) {
    if (!renderer) {
      engine.log.Error("screenshot: nothing is drawn on this machine, " + path + " not written");
      return false;
    }
    return renderer->SaveScreenshot(path);
  };

  sdl::GameLoop gameLoop(engine, window.get());
  // A script that puts fingers down plays a touch screen, whatever this
  // machine has: its first finger is the pointer, so its taps press buttons.
  if (std::any_of(script.events().begin(), script.events().end(),
                  [](const sdl::InputScript::Event& ev) { return ev.kind == "touch"; }))
    gameLoop.mapper().emulateTouchWithMouse = false;
  uiEvents.useTouches = !gameLoop.mapper().emulateTouchWithMouse;
  engine.log.Info("Blockhaven: scene " + first + (opts.headless ? " (headless)" : "") + ", data in " +
                  dataDir.string());
  // Above every scene and kept across scene changes: problems said where
  // the player looks.
  content::InstallNoticeOverlay(engine);
  engine.LoadSceneNow(first);
  contextWarmup.Release();  // no context made: given back here all the same
  frameWarmup.Release();    // just before the first frame, so the scene's build leaves it whole
  int code = gameLoop.Run(loop);
  if (!opts.frameStats.empty()) {
    std::string error;
    if (!frameStats.Write(opts.frameStats, error)) {
      engine.log.Error("frame stats: " + error);
      code = 1;
    }
  }
  // Progress that could not be kept is no success, even when nothing else
  // failed. The store is asked to commit here so its failure counts too (the
  // engine's release later commits whatever the teardown writes).
  if (store) store->Save();
  const bool storeFailed = storeWatch->failed || (store && store->HasUnsavedChanges());
  if (!savesKept || storeFailed) code = code == 0 ? 1 : code;
  engine.log.Info("Blockhaven: quit after " + std::to_string(engine.time()) + " s");
  // The engine goes first so nothing draws or plays into freed backends.
  if (renderer) engine.RemoveFrameListener(renderer.get());
  if (audio) engine.RemoveFrameListener(audio.get());
  engine.RemoveFrameListener(&silent);
  engine.RemoveFrameListener(&follower);
  engine.RemoveFrameListener(&uiEvents);
  if (opts.headless) {
    // The driver's teardown (its threads joined, its buffers and programs
    // freed, a few ms) is skipped: nothing of it is seen, and the window
    // closes with the process. The engine, the store and the folder lock
    // still go below, in order.
    (void)renderer.release();
    (void)window.release();
    quickExit = true;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  bool quickExit = false;
  const int code = Play(argc, argv, quickExit);
  if (quickExit) {
    // Everything the run keeps is written by now (the preferences commit
    // when the engine lets the store go); only the output buffers remain.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
