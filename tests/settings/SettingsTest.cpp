/*
 * Checks how settings get their values and who wins: built-in defaults, then the lines of a file,
 * then command-line arguments, then changes made while the game runs. The tests write a file into
 * a temporary folder, load it with an engine's log, and compare the values read, the exact log
 * lines and sometimes the bytes that Save() leaves behind. Throughout, a refused value leaves the
 * one before it standing and gives a reason, either in the log or as the returned text, where
 * empty text means accepted. The later tests follow key bindings, which must also agree with one
 * another, from the settings into the engine's input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backends/settings/Settings.h"
#include "platform/core/TextSafety.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using Strings = std::vector<std::string>;

// Binary mode keeps the bytes as they are on disk, so comparisons with what Save() wrote are
// exact. A file that cannot be opened reads as empty text.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Settings, DefaultsHoldThePublisherValuesAndThePlayersOptions) {
  Settings s;
  EXPECT_EQ(s.Get(setting::kAdPlacementKey), "e7d31f09a5c8b4");
  EXPECT_EQ(s.Get(setting::kSwitchHost), "");
  EXPECT_EQ(s.Get(setting::kHostBackend), "none");
  EXPECT_EQ(s.Get(setting::kWebCaBundle), "");
  // The second argument is what GetNumber gives when it has no readable number. Zero differs from
  // every number expected in this test, so a missing default cannot pass by accident.
  EXPECT_EQ(s.GetNumber(setting::kWebTimeout, 0), 10);
  EXPECT_EQ(s.Get(setting::kTitleVisitUrl), "https://example.org/blockhaven");
  EXPECT_EQ(s.GetNumber(setting::kLookSensitivity, 0), 1);
  EXPECT_EQ(s.GetNumber(setting::kFieldOfView, 0), 70);
  EXPECT_TRUE(s.GetSwitch(setting::kVsync));
  EXPECT_TRUE(s.GetSwitch(setting::kShowFps));
  for (const char* k : {setting::kMasterVolume, setting::kMusicVolume, setting::kEffectsVolume})
    EXPECT_EQ(s.GetNumber(k, 0), 100) << k;
  EXPECT_EQ(s.Get("input.bind.jump"), "Space");
  // The defaults live in two places, the setting rules and a default-built InputBindings. This
  // holds them together: changing a default key in one alone fails here.
  EXPECT_EQ(s.Bindings(), InputBindings());
  // A key that holds no value gives the caller's fallback, not empty text.
  EXPECT_EQ(s.Get("title.visitSite", "fallback"), "fallback");
  // Every key the tool lists has a default that its own check accepts.
  for (const SettingRule& rule : SettingRules()) EXPECT_EQ(CheckSetting(rule.key, rule.defaultValue), "") << rule.key;
}

// Each checked kind at and past its edges, as the file, --set and the options
// screen all check them.
TEST(Settings, ValuesAreCheckedAgainstWhatEachKeyAccepts) {
  // `refusal` is the whole message, compared for equality, so a change to a range or to the
  // wording of a refusal has to be made here as well.
  struct Case {
    const char* key;
    const char* value;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {"video.fieldOfView", "50", nullptr},
      {"video.fieldOfView", "110", nullptr},
      {"video.fieldOfView", "49.9", "video.fieldOfView accepts a number from 50 to 110, not '49.9'"},
      {"video.fieldOfView", "111", "video.fieldOfView accepts a number from 50 to 110, not '111'"},
      {"audio.masterVolume", "0", nullptr},
      {"audio.musicVolume", "100", nullptr},
      {"audio.effectsVolume", "101", "audio.effectsVolume accepts a whole number from 0 to 100, not '101'"},
      {"audio.masterVolume", "-1", "audio.masterVolume accepts a whole number from 0 to 100, not '-1'"},
      {"audio.masterVolume", "50.5", "audio.masterVolume accepts a whole number from 0 to 100, not '50.5'"},
      {"video.renderDistance", "4", nullptr},
      {"video.renderDistance", "16", nullptr},
      {"video.renderDistance", "17", "video.renderDistance accepts a whole number from 4 to 16, not '17'"},
      {"video.renderDistance", "3", "video.renderDistance accepts a whole number from 4 to 16, not '3'"},
      {"world.dayLength", "0.5", "world.dayLength accepts a number from 1 to 240, not '0.5'"},
      {"world.dayCycle", "off", nullptr},
      {"video.caveDarkness", "dark", "video.caveDarkness accepts on or off, not 'dark'"},
      {"input.lookSensitivity", "0.25", nullptr},
      {"input.lookSensitivity", "0", "input.lookSensitivity accepts a number from 0.1 to 5, not '0'"},
      {"video.vsync", "off", nullptr},
      {"video.showFps", "yes", "video.showFps accepts on or off, not 'yes'"},
      {"host.backend", "jni", nullptr},
      {"host.backend", "bogus", "host.backend accepts one of none, sim, jni, not 'bogus'"},
      {"web.timeoutSeconds", "abc", "web.timeoutSeconds accepts a number from 0.1 to 3600, not 'abc'"},
      {"web.timeoutSeconds", "nan", "web.timeoutSeconds accepts a number from 0.1 to 3600, not 'nan'"},
      {"input.bind.jump", "MouseRight", nullptr},
      {"input.bind.run", "RightShift", nullptr},
      {"input.bind.jump", "Nope", nullptr},  // checked below: the list is long
      {"nosuch", "1", "unknown setting 'nosuch' (blockhaven-tool settings lists every setting)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    std::string why = CheckSetting(c.key, c.value);
    // The "Nope" row is picked out by its value, because its nullptr does not mean accepted. Its
    // message lists the control names, so just the start and the mouse buttons are compared.
    if (std::string(c.value) == "Nope") {
      // rfind with position 0 can match at the very start alone, which makes this a starts-with
      // test.
      EXPECT_EQ(why.rfind("input.bind.jump accepts a key or button name: A, B, ", 0), 0u) << why;
      EXPECT_NE(why.find("MouseLeft, MouseRight"), std::string::npos) << why;
    } else if (c.refusal) {
      EXPECT_EQ(why, c.refusal);
    } else {
      EXPECT_EQ(why, "");
    }
  }
  // A text value stays one line of the file.
  EXPECT_NE(CheckSetting(setting::kSwitchHost, "a\nb = c"), "");
}

TEST(Settings, FileOverridesDefaultsAndBadLinesAreLoggedWithTheDefaultKept) {
  test::TempDir dir;
  Engine engine;
  const auto file = dir.path() / Settings::kFileName;
  std::ofstream(file) << "# publisher values\n"
                         "ads.switchHost = switch.example.test\n"
                         "\n"
                         "this line has no equals sign\n"
                         "=no key\n"
                         "title.visitUrl=https://example.test/a=b\n"
                         "  ads.placementKey\t=  0123456789abcd  \n"
                         "video.fieldOfView = 200\n"
                         "nosuch.key = 1\n"
                         "audio.musicVolume = 40\n";
  Settings s;
  // False means that something in the file was refused, not that the file was dropped: the good
  // lines before and after the bad ones are applied all the same.
  EXPECT_FALSE(s.LoadFile(file, engine.log));
  EXPECT_EQ(s.Get(setting::kSwitchHost), "switch.example.test");
  // The line is split at its first equals sign, so later ones belong to the value, as web
  // addresses need.
  EXPECT_EQ(s.Get(setting::kTitleVisitUrl), "https://example.test/a=b");
  EXPECT_EQ(s.Get(setting::kAdPlacementKey), "0123456789abcd");
  EXPECT_EQ(s.Get(setting::kFieldOfView), "70");
  EXPECT_EQ(s.Get(setting::kMusicVolume), "40");
  // An unknown key is not stored under its own name either, so a misspelt line cannot be read back
  // as if it were a setting.
  EXPECT_FALSE(s.Has("nosuch.key"));
  const std::string at = "Settings: line ";
  const std::string of = " of " + file.string();
  EXPECT_TRUE(engine.log.ContainsError(at + "4" + of + " is not 'key = value'"));
  EXPECT_TRUE(engine.log.ContainsError(at + "5" + of + " is not 'key = value'"));
  EXPECT_TRUE(engine.log.ContainsError(at + "8" + of +
                                       ": video.fieldOfView accepts a number from 50 to 110, not '200'; using the "
                                       "default '70'"));
  EXPECT_TRUE(engine.log.ContainsError(
      at + "9" + of + ": unknown setting 'nosuch.key' (blockhaven-tool settings lists every setting)"));
  // Four bad lines, four entries: the good lines, the comment and the blank line log nothing.
  EXPECT_EQ(engine.log.lines().size(), 4u);

  // No file at all is not an error.
  Settings fresh;
  engine.log.Clear();
  EXPECT_TRUE(fresh.LoadFile(dir.path() / "absent.cfg", engine.log));
  EXPECT_TRUE(engine.log.lines().empty());
}

// Raw bytes of a bad line (a NUL, 0xFF, an escape sequence) went into the
// log as they were; a folder at the file's name was read as empty in silence.
TEST(Settings, BadBytesAreEscapedInTheLogAndAFolderIsNoSettingsFile) {
  test::TempDir dir;
  Engine engine;
  const auto file = dir.path() / Settings::kFileName;
  // The length 14 is given because the text holds a NUL: built from the bare literal, the string
  // would end after "bad", lose its newline and run into the next line.
  std::ofstream(file, std::ios::binary) << std::string("bad\0line\xff\x1b[2J\n", 14) << "video.fieldOfView = \xff\n";
  Settings s;
  EXPECT_FALSE(s.LoadFile(file, engine.log));
  const std::string at = "Settings: line ";
  const std::string of = " of " + file.string();
  EXPECT_TRUE(engine.log.ContainsError(at + "1" + of + " is not 'key = value'"));
  bool escaped = false;
  for (const LogLine& l : engine.log.lines()) {
    // Both bad lines are quoted or reported with bytes a terminal could act on, so every entry is
    // checked, not just the one looked for below.
    EXPECT_TRUE(text::IsPrintableUtf8(l.text)) << l.text;
    // The doubled backslash makes this the four characters \xFF as text, not the byte itself.
    escaped = escaped || l.text.find("not '\\xFF'") != std::string::npos;
  }
  EXPECT_TRUE(escaped);

  // False plants a folder, true a FIFO. Opening a FIFO for reading normally blocks until a writer
  // comes, and none ever does here, so a loader that opened before looking at the file's kind
  // would hang the test.
  for (bool fifo : {false, true}) {
    test::TempDir other;
    const auto at2 = other.path() / Settings::kFileName;
    if (fifo)
      ASSERT_EQ(::mkfifo(at2.c_str(), 0644), 0);
    else
      std::filesystem::create_directory(at2);
    engine.log.Clear();
    Settings odd;
    EXPECT_FALSE(odd.LoadFile(at2, engine.log));  // returns at once: the FIFO is never waited on
    EXPECT_TRUE(engine.log.ContainsError("Settings: " + at2.string() + " is not a regular file; using the defaults"));
    EXPECT_EQ(odd.Get(setting::kFieldOfView), "70");
    EXPECT_FALSE(odd.Save());  // and nothing is written over it
  }
}

TEST(Settings, AHugeFileIsReadUpToItsCapAndOnlyTheFirstBadLinesAreReported) {
  test::TempDir dir;
  Engine engine;
  const auto file = dir.path() / Settings::kFileName;
  {
    // The inner block closes the stream at its end, so everything buffered is on disk before the
    // loader reads it.
    std::ofstream f(file);
    // 5000 characters is past the 4 KiB (4096 byte) limit for a line. The whole line is dropped
    // instead of a cut-off host being stored, and reading goes on at the next one.
    f << "ads.switchHost = " << std::string(5000, 'x') << "\n";  // over the line cap
    for (int i = 0; i < 30; ++i) f << "junk " << i << "\n";
    // Stands after all 31 bad lines, so it shows that the limit on reports stops the reports and
    // not the reading.
    f << "audio.musicVolume = 30\n";
    // Past the file cap: never read, however good.
    while (f.tellp() < static_cast<std::streamoff>(Settings::kMaxFileBytes)) f << "# filler filler filler\n";
    f << "audio.effectsVolume = 20\n";
  }
  Settings s;
  EXPECT_FALSE(s.LoadFile(file, engine.log));
  EXPECT_EQ(s.Get(setting::kSwitchHost), "");
  EXPECT_EQ(s.Get(setting::kMusicVolume), "30");
  // 100 is the default: the line asking for 20 lies past the first 1 MiB.
  EXPECT_EQ(s.Get(setting::kEffectsVolume), "100");
  EXPECT_TRUE(
      engine.log.ContainsError("Settings: line 1 of " + file.string() + " is longer than 4 KiB and is skipped"));
  EXPECT_TRUE(
      engine.log.ContainsError("Settings: " + file.string() + " is larger than 1 MiB; only its first 1 MiB is read"));
  // 31 bad lines: 20 told one by one, then how many more.
  EXPECT_TRUE(engine.log.ContainsError("Settings: 11 more bad lines in " + file.string() + " not shown"));
  // 20 bad lines told one by one, one entry for the 11 left over (31 - 20) and one for the file's
  // size make 22. The overlong first line counts among the 31, beside the 30 junk lines.
  EXPECT_EQ(engine.log.lines().size(), 22u);

  // What was read only in part is never written back over the player's file.
  const std::string before = ReadAll(file);
  // The change itself is accepted and holds for this run. It is the save that is refused, since
  // writing from a partial read would lose whatever lay beyond the cap.
  EXPECT_EQ(s.Change(setting::kMusicVolume, "10"), "");
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(ReadAll(file), before);
}

TEST(Settings, CommandLineOverridesRefusesBadValuesAndPassesTheRestOn) {
  Engine engine;
  Settings s;
  // Options come both as two arguments and joined by an equals sign. What the settings do not know
  // is handed back in its old order, so --data-dir keeps its /tmp/x behind it.
  Strings rest = s.ApplyCommandLine(
      {"--data-dir", "/tmp/x", "--host", "sim", "--set", "title.visitUrl=https://a.test", "--ca-bundle=/etc/ca.pem",
       "--set=web.timeoutSeconds=3", "--headless", "--set", "broken", "--set", "nosuch=1", "--set",
       "web.timeoutSeconds=abc", "--set", "video.fieldOfView=120", "--switch-host"},
      engine.log);
  EXPECT_EQ(rest, (Strings{"--data-dir", "/tmp/x", "--headless"}));
  EXPECT_EQ(s.Get(setting::kHostBackend), "sim");
  EXPECT_EQ(s.Get(setting::kTitleVisitUrl), "https://a.test");
  EXPECT_EQ(s.Get(setting::kWebCaBundle), "/etc/ca.pem");
  // The earlier --set=web.timeoutSeconds=3 stands: the later value "abc" is refused without
  // putting the default back.
  EXPECT_EQ(s.GetNumber(setting::kWebTimeout, 0), 3);
  EXPECT_EQ(s.Get(setting::kFieldOfView), "70");
  EXPECT_FALSE(s.Has("nosuch"));
  EXPECT_TRUE(engine.log.ContainsError("Settings: '--set broken' is not key=value"));
  EXPECT_TRUE(engine.log.ContainsError(
      "Settings: --set nosuch=1 refused: unknown setting 'nosuch' (blockhaven-tool settings lists every setting)"));
  EXPECT_TRUE(engine.log.ContainsError(
      "Settings: --set web.timeoutSeconds=abc refused: web.timeoutSeconds accepts a number from 0.1 to 3600, not "
      "'abc'"));
  EXPECT_TRUE(engine.log.ContainsError(
      "Settings: --set video.fieldOfView=120 refused: video.fieldOfView accepts a number from 50 to 110, not '120'"));
  // The last argument has nothing after it to take as its value, which must be reported instead of
  // read past the end of the list.
  EXPECT_TRUE(engine.log.ContainsError("Settings: --switch-host needs a value"));
  // The five are broken, nosuch=1, web.timeoutSeconds=abc, video.fieldOfView=120 and the
  // --switch-host without a value.
  EXPECT_EQ(s.commandLineErrors(), 5);

  Settings short_;
  // An option with a name of its own goes through the same check as --set.
  short_.ApplyCommandLine({"--host", "bogus"}, engine.log);
  EXPECT_EQ(short_.commandLineErrors(), 1);
  EXPECT_EQ(short_.Get(setting::kHostBackend), "none");
}

TEST(Settings, ChangesAreSavedKeepingThePlayersLinesAndReadBack) {
  test::TempDir dir;
  Engine engine;
  const auto file = dir.path() / Settings::kFileName;
  // The musicVolume key stands twice and the last line is no setting at all, to see what a save
  // does with both.
  std::ofstream(file) << "# my settings\n"
                         "audio.musicVolume = 40\n"
                         "ads.switchHost = sw.test\n"
                         "audio.musicVolume = 45\n"
                         "not a setting line\n";
  Settings s;
  s.LoadFile(file, engine.log);
  s.ApplyCommandLine({"--host", "sim"}, engine.log);  // this run only
  // The test asks only that the revision has grown after the changes, not by how much, so nothing
  // here depends on how many steps one change takes.
  const uint64_t before = s.revision();
  EXPECT_EQ(s.Change(setting::kMusicVolume, "20"), "");
  EXPECT_EQ(s.Change("input.bind.jump", "G"), "");
  // The refused change must leave no trace: the file text expected below has no fieldOfView line.
  EXPECT_EQ(s.Change(setting::kFieldOfView, "300"), "video.fieldOfView accepts a number from 50 to 110, not '300'");
  EXPECT_GT(s.revision(), before);
  ASSERT_TRUE(s.Save());
  // The first musicVolume line takes the new value in its old place, and the repeated one, 45,
  // goes: left in, it could undo the change at the next load. The comment and the unreadable line
  // stay, the new jump key is added at the end, and the host given by --host is not written.
  EXPECT_EQ(ReadAll(file),
            "# my settings\n"
            "audio.musicVolume = 20\n"
            "ads.switchHost = sw.test\n"
            "not a setting line\n"
            "input.bind.jump = G\n");
  // Nothing is left beside the file by the write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  Settings again;
  engine.log.Clear();
  again.LoadFile(file, engine.log);
  EXPECT_EQ(again.Get(setting::kMusicVolume), "20");
  // Confirms from the reader's side that a command-line value ends with its run.
  EXPECT_EQ(again.Get(setting::kHostBackend), "none");
  EXPECT_EQ(again.Bindings().Get(InputAction::Jump), InputControl::Key(KeyCode::G));

  // A folder that cannot take the file: the save says so and nothing is lost.
  Settings nowhere;
  // The folder "missing" is never made, so the write fails with the system's own reason, which has
  // to end up in the log line.
  nowhere.SetFile(dir.path() / "missing" / Settings::kFileName, &engine.log);
  nowhere.Change(setting::kMusicVolume, "5");
  EXPECT_FALSE(nowhere.Save());
  EXPECT_TRUE(engine.log.ContainsError("Settings: cannot save " +
                                       (dir.path() / "missing" / Settings::kFileName).string() +
                                       ": No such file or directory"));
}

// A file written before the fly key existed may already give F to another
// action: the player's choice stands, and flying takes that action's old key.
TEST(Settings, AnOlderFilesBindingOfANewActionsKeyWins) {
  test::TempDir dir;
  const auto file = dir.path() / Settings::kFileName;
  std::ofstream(file) << "input.bind.jump = F\n";
  Engine engine;
  Settings s;
  s.LoadFile(file, engine.log);
  // Jump leaves Space for F, the key that flying has by default. Instead of refusing the file's
  // line, flying takes the freed Space, so the two end up swapped. Screenshot and Descend are not
  // part of the clash and keep their keys.
  const InputBindings b = s.Bindings();
  EXPECT_EQ(b.Get(InputAction::Jump), InputControl::Key(KeyCode::F));
  EXPECT_EQ(b.Get(InputAction::Fly), InputControl::Key(KeyCode::Space));
  EXPECT_EQ(b.Get(InputAction::Screenshot), InputControl::Key(KeyCode::F2));
  EXPECT_EQ(b.Get(InputAction::Descend), InputControl::Key(KeyCode::LeftControl));
}

TEST(Settings, InstallReadsFileThenArgumentsAndRegistersTheService) {
  test::TempDir dir;
  std::ofstream(dir.path() / Settings::kFileName) << "host.backend = jni\nads.switchHost = from.file\n"
                                                     "input.bind.jump = J\n";
  Engine engine;
  // Asking for the service before anything is installed must work and give plain defaults, since
  // code may read settings early.
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kHostBackend), "none");  // defaults before install
  Strings rest;
  // The file says jni and the arguments say sim. Arguments are applied after the file, so sim
  // wins, while the switch host, which no argument names, keeps the file's value.
  InstallSettings(engine, dir.path(), {"--host", "sim", "--fullscreen"}, &rest);
  EXPECT_EQ(rest, Strings{"--fullscreen"});
  EXPECT_EQ(Settings::Of(engine).Get(setting::kHostBackend), "sim");
  // Current() takes no engine, so this shows that the installed settings are also found by code
  // that has none at hand.
  EXPECT_EQ(SettingsService::Current().Get(setting::kSwitchHost), "from.file");
  // Addresses are compared: both ways in must lead to one object, or a change made through one
  // would not be seen through the other.
  EXPECT_EQ(&SettingsService::Writable(engine), &SettingsService::Of(engine));
  // The controls in the file are the ones the input reads.
  EXPECT_EQ(engine.input.bindings.Get(InputAction::Jump), InputControl::Key(KeyCode::J));
}

// A key or button does one thing, whichever way the binding comes in: the
// file, the command line, or a change while the game runs. The refusal
// names the control and both actions; the refused key keeps its default.
TEST(Settings, AControlBoundToTwoActionsIsRefusedFromEverySource) {
  // `jump` and `forward` are the controls expected in the engine's input once everything is
  // applied. `commandLineError` tells a refused argument, which is counted, from a refused line in
  // the file, which is only logged.
  struct Case {
    const char* file;
    Strings args;
    const char* refusedKey;  // "" when everything goes through
    InputControl jump, forward;
    bool commandLineError;
  };
  const InputControl W = InputControl::Key(KeyCode::W), Space = InputControl::Key(KeyCode::Space),
                     I = InputControl::Key(KeyCode::I);
  const Case cases[] = {
      {"", {"--set", "input.bind.jump=W"}, "input.bind.jump", Space, W, true},
      {"input.bind.jump = W\n", {}, "input.bind.jump", Space, W, false},
      {"input.bind.moveForward = Space\n", {}, "input.bind.moveForward", Space, W, false},
      // Two changes that only make sense together go through.
      {"input.bind.moveForward = Space\ninput.bind.jump = W\n", {}, "", W, Space, false},
      {"input.bind.moveForward = I\n", {"--set", "input.bind.jump=I"}, "input.bind.jump", Space, I, true},
  };
  for (const Case& c : cases) {
    // args[1] exists whenever args is not empty, because the rows that have arguments hold --set
    // and its value.
    SCOPED_TRACE(std::string(c.file) + (c.args.empty() ? "" : " " + c.args[1]));
    test::TempDir dir;
    std::ofstream(dir.path() / Settings::kFileName) << c.file;
    Engine engine;
    auto s = InstallSettings(engine, dir.path(), c.args);
    EXPECT_EQ(engine.input.bindings.Get(InputAction::Jump), c.jump);
    EXPECT_EQ(engine.input.bindings.Get(InputAction::MoveForward), c.forward);
    std::string refusal;
    for (const LogLine& l : engine.log.lines())
      if (l.text.find("would do both") != std::string::npos) refusal = l.text;
    // Looks at the first character: the empty key marks the row in which nothing is refused.
    if (*c.refusedKey) {
      EXPECT_NE(refusal.find(c.refusedKey), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("Jump"), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("Move forward"), std::string::npos) << refusal;
    } else {
      EXPECT_EQ(refusal, "");
    }
    EXPECT_EQ(s->commandLineErrors() > 0, c.commandLineError);
  }

  // While the game runs: refused with both names, nothing changed; a swap
  // asked for as one change goes through.
  Settings s;
  // A change during play returns its refusal as text for the caller to show. Settings has no
  // engine or log here.
  const std::string why = s.Change("input.bind.jump", "W");
  EXPECT_NE(why.find("Jump"), std::string::npos) << why;
  EXPECT_NE(why.find("Move forward"), std::string::npos) << why;
  EXPECT_EQ(s.Get("input.bind.jump"), "Space");
  // Sent one at a time, either half of this swap would hit the other action's present key.
  // ChangeAll checks the bindings as they would be after both.
  EXPECT_EQ(s.ChangeAll({{"input.bind.jump", "W"}, {"input.bind.moveForward", "Space"}}), "");
  EXPECT_EQ(s.Bindings().Get(InputAction::Jump), W);
  EXPECT_EQ(s.Bindings().Get(InputAction::MoveForward), Space);
  // All or nothing: one bad value keeps every other change out too.
  EXPECT_NE(s.ChangeAll({{"input.bind.jump", "Space"}, {"input.bind.run", "NoSuchKey"}}), "");
  EXPECT_EQ(s.Get("input.bind.jump"), "W");
}

TEST(Settings, NumbersFallBackWhenUnreadable) {
  Settings s;
  // Set takes any key and text unchecked, which is how unreadable text gets this far. "3x" must
  // not be read as 3, "nan" parses but is no usable number, and 1e999 is past what a double can
  // hold (about 1.8e308).
  for (const char* bad : {"", "abc", "3x", "nan", "1e999"}) {
    s.Set("n", bad);
    EXPECT_EQ(s.GetNumber("n", 7), 7) << bad;
  }
  // Spaces around a number are allowed, unlike other characters behind it.
  s.Set("n", " 2.5 ");
  EXPECT_EQ(s.GetNumber("n", 7), 2.5);
}

}  // namespace
}  // namespace bh
