// blockhaven-tool prefs: reads and writes the game's preference store through
// the game's own codec, so the tool shows exactly what the game stores.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/engine/Engine.h"
#include "progress/PrefsCodec.h"
#include "tool/ToolCommon.h"

namespace bh::tool {
namespace {

// Floats print in their shortest form ("0.1", not the double nearest it).
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr int kOk = 0;
constexpr int kFailed = 1;
// Also the result when delete-all is refused for want of --yes with no terminal to ask at.
// Answering no at the prompt gives kFailed instead.
constexpr int kUsage = 2;

// Thrown by the argument and JSON converters below and turned into exit status 2 by Guarded. It
// has no base class, so a handler for std::exception would not catch it.
struct UsageError {
  std::string message;
};

// Compact, single-line JSON, so list prints one entry per line. With the replace handler, stored
// bytes that are not valid UTF-8 come out as U+FFFD; the default handler would throw in the middle
// of a listing.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// One run of the game's store: a headless engine whose log goes to stderr.
class Session {
 public:
  // The sink is set before the store opens, so messages from opening reach stderr too. It captures
  // this, so a Session must stay where it was built and not be copied or moved. Since errors is
  // cleared at the end, a store that failed to load has to be detected through Unreadable, not
  // through the count.
  explicit Session(const std::string& dataDir) {
    engine.log.sink = [this](const LogLine& line) {
      std::fprintf(stderr, "%s\n", line.text.c_str());
      if (line.level == LogLevel::Error) ++errors;
    };
    store = OpenSqlitePreferenceStore(dataDir, engine.log);
    engine.SetPreferenceStore(store);
    errors = 0;  // a store set aside and started anew is reported, but is not this command's failure
  }
  // A store that is there but cannot be read (busy, a failing disk) shows
  // nothing rather than looking empty; the reason is already on stderr.
  bool Unreadable() const { return !store->loaded(); }
  // Scans the entries for an exact key match; an absent key gives nullopt. A long is found only
  // under its two part keys, not under its own name.
  std::optional<PreferenceStore::Kind> KindOf(const std::string& key) const {
    for (auto& e : store->Entries())
      if (e.key == key) return e.kind;
    return std::nullopt;
  }
  // Declared before store, so the log handed to the store at opening is still alive when this
  // object lets go of its store pointer.
  Engine engine;
  std::shared_ptr<SqlitePreferenceStore> store;
  // Error lines logged since the constructor finished. The commands read it after their work,
  // which is how a failure that was only logged still changes the exit status.
  int errors = 0;
};

// The three names are also KIND names for --as, so the kind shown by list can be passed straight
// to get or set.
const char* KindName(PreferenceStore::Kind k) {
  switch (k) {
    case PreferenceStore::Kind::Int:
      return "int";
    case PreferenceStore::Kind::Float:
      return "float";
    case PreferenceStore::Kind::String:
      return "string";
  }
  return "?";
}

// Takes the value from the one field that matches the kind. A kind outside the enumerators becomes
// JSON null.
Json EntryValue(const PreferenceStore::Entry& e) {
  switch (e.kind) {
    case PreferenceStore::Kind::Int:
      return e.intValue;
    case PreferenceStore::Kind::Float:
      return e.floatValue;
    case PreferenceStore::Kind::String:
      return e.stringValue;
  }
  return nullptr;
}

// ---- JSON to values ----------------------------------------------------------

float ToFloat(const Json& j) {
  // Whole numbers pass as well, so 3 is stored as 3.0. Booleans and quoted numbers are refused.
  if (!j.is_number()) throw UsageError{"expected a number, got " + Dump(j)};
  return j.get<float>();
}

// Accepts only JSON integers: 5 passes, while 5.0 is a float to the parser and is refused.
int ToInt(const Json& j) {
  if (!j.is_number_integer()) throw UsageError{"expected a whole number, got " + Dump(j)};
  // The parser keeps non-negative integers as unsigned. They are checked before the signed read
  // because a large one would wrap: 18446744073709551615 read as int64 is -1, which would pass the
  // range test below.
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
    throw UsageError{"out of range for a 32-bit integer: " + Dump(j)};
  auto v = j.get<std::int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) throw UsageError{"out of range for a 32-bit integer: " + Dump(j)};
  return static_cast<int>(v);
}

// The same unsigned check as in ToInt, at 64 bits: 9223372036854775807 passes and
// 9223372036854775808 is refused. Numbers too large even for uint64 are parsed as floats, so they
// fail the whole-number test instead.
std::int64_t ToLong(const Json& j) {
  if (!j.is_number_integer()) throw UsageError{"expected a whole number, got " + Dump(j)};
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    throw UsageError{"out of range for a 64-bit integer: " + Dump(j)};
  return j.get<std::int64_t>();
}

// Only true and false are accepted. 0 and 1 are refused, although a bool is kept in the store as
// an int.
bool ToBool(const Json& j) {
  if (!j.is_boolean()) throw UsageError{"expected true or false, got " + Dump(j)};
  return j.get<bool>();
}

std::string ToString(const Json& j) {
  if (!j.is_string()) throw UsageError{"expected a JSON string such as '\"abc\"', got " + Dump(j)};
  return j.get<std::string>();
}

// The length must match exactly, so callers can index the result without checking. For example,
// [1,2] given as a vector3 is a usage error and is not padded with a zero.
std::vector<float> Components(const Json& j, size_t n) {
  if (!j.is_array() || j.size() != n)
    throw UsageError{"expected an array of " + std::to_string(n) + " numbers, got " + Dump(j)};
  std::vector<float> out;
  for (auto& c : j) out.push_back(ToFloat(c));
  return out;
}
Vector2 ToVector2(const Json& j) {
  auto c = Components(j, 2);
  return {c[0], c[1]};
}
Vector3 ToVector3(const Json& j) {
  auto c = Components(j, 3);
  return {c[0], c[1], c[2]};
}
Quaternion ToQuaternion(const Json& j) {
  auto c = Components(j, 4);
  return {c[0], c[1], c[2], c[3]};
}
Color ToColor(const Json& j) {
  auto c = Components(j, 4);
  return {c[0], c[1], c[2], c[3]};
}

// Converts the whole array before returning, so one bad element throws before anything reaches the
// store. An empty array is valid and gives an empty vector.
template <class T, class F>
std::vector<T> ToArray(const Json& j, F element) {
  if (!j.is_array()) throw UsageError{"expected a JSON array, got " + Dump(j)};
  std::vector<T> out;
  for (auto& e : j) out.push_back(element(e));
  return out;
}

Json FromVector(Vector2 v) { return Json::array({v.x, v.y}); }
Json FromVector(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
Json FromVector(Quaternion q) { return Json::array({q.x, q.y, q.z, q.w}); }
Json FromVector(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
// The if constexpr is needed because FromVector has no overload for int, float or string; an
// ordinary if would not compile for those element types.
template <class T>
Json FromArray(const std::vector<T>& values) {
  Json out = Json::array();
  for (const auto& v : values) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>)
      out.push_back(v);
    else
      out.push_back(FromVector(v));
  }
  return out;
}
// Being a non-template, this overload wins for bool vectors. The template would send each bool to
// FromVector, which has no overload for it.
Json FromArray(const std::vector<bool>& values) {
  Json out = Json::array();
  for (bool b : values) out.push_back(b);
  return out;
}

// ---- kinds ---------------------------------------------------------------------

struct KindOps {
  // The store kind the value lives under, when it is a plain one.
  std::optional<PreferenceStore::Kind> plain;
  // None of the functions in the table uses its Session argument; they all work through Prefs() or
  // PrefsCodec. The caller must still have a Session open, since that is what installs the store.
  std::function<bool(Session&, const std::string&)> present;
  // Get calls this only after present has returned true and the plain kind has been checked.
  std::function<Json(Session&, const std::string&)> get;
  // Converts the JSON first, so an unsuitable value throws UsageError before any write. Returns
  // false when the value was not stored.
  std::function<bool(Session&, const std::string&, const Json&)> set;
};

bool HasKey(Session&, const std::string& key) { return Prefs().HasKey(key); }

// T is the element type used for parsing and storing only. The return type of the getter picks the
// FromArray overload, so the two sides may differ, as they do for string-array. The callables are
// captured by value because the table outlives this call.
template <class T, class Getter, class Setter, class Parse>
KindOps ArrayKind(Getter get, Setter set, Parse parse) {
  return {std::nullopt, HasKey, [get](Session&, const std::string& k) { return FromArray(get(k)); },
          [set, parse](Session&, const std::string& k, const Json& v) { return set(k, ToArray<T>(v, parse)); }};
}

// The table behind --as: each KIND name maps to how its value is found, read and written. A new
// kind needs an entry here and a mention in kKindsHelp. It is built on first use and stays
// unchanged afterwards, so references into it remain valid.
const std::map<std::string, KindOps>& Kinds() {
  using P = PrefsCodec;
  static const std::map<std::string, KindOps> kinds = {
      {"int",
       {PreferenceStore::Kind::Int, HasKey, [](Session&, const std::string& k) { return Json(Prefs().GetInt(k)); },
        [](Session&, const std::string& k, const Json& v) { return Prefs().SetInt(k, ToInt(v)); }}},
      {"float",
       {PreferenceStore::Kind::Float, HasKey, [](Session&, const std::string& k) { return Json(Prefs().GetFloat(k)); },
        [](Session&, const std::string& k, const Json& v) { return Prefs().SetFloat(k, ToFloat(v)); }}},
      {"string",
       {PreferenceStore::Kind::String, HasKey,
        [](Session&, const std::string& k) { return Json(Prefs().GetString(k)); },
        [](Session&, const std::string& k, const Json& v) { return Prefs().SetString(k, ToString(v)); }}},
      {"bool",
       {PreferenceStore::Kind::Int, HasKey, [](Session&, const std::string& k) { return Json(P::GetBool(k)); },
        [](Session&, const std::string& k, const Json& v) { return P::SetBool(k, ToBool(v)); }}},
      {"long",
       {std::nullopt,
        [](Session&, const std::string& k) {
          // A long occupies two keys: "coins" is held as coins_lowBits and coins_highBits, and
          // list shows those two. Either half is enough to count as present.
          return Prefs().HasKey(k + "_lowBits") || Prefs().HasKey(k + "_highBits");
        },
        [](Session&, const std::string& k) { return Json(P::GetLong(k)); },
        [](Session&, const std::string& k, const Json& v) {
          // Success is reported unconditionally here, so for this kind Set depends on the
          // session's error count to notice a failure.
          P::SetLong(k, ToLong(v));
          return true;
        }}},
      {"vector2",
       {std::nullopt, HasKey, [](Session&, const std::string& k) { return FromVector(P::GetVector2(k, {})); },
        [](Session&, const std::string& k, const Json& v) { return P::SetVector2(k, ToVector2(v)); }}},
      {"vector3",
       {std::nullopt, HasKey, [](Session&, const std::string& k) { return FromVector(P::GetVector3(k)); },
        [](Session&, const std::string& k, const Json& v) { return P::SetVector3(k, ToVector3(v)); }}},
      {"quaternion",
       {std::nullopt, HasKey, [](Session&, const std::string& k) { return FromVector(P::GetQuaternion(k)); },
        [](Session&, const std::string& k, const Json& v) { return P::SetQuaternion(k, ToQuaternion(v)); }}},
      {"color",
       {std::nullopt, HasKey, [](Session&, const std::string& k) { return FromVector(P::GetColor(k)); },
        [](Session&, const std::string& k, const Json& v) { return P::SetColor(k, ToColor(v)); }}},
      {"int-array",
       ArrayKind<int>([](const std::string& k) { return P::GetIntArray(k); },
                      [](const std::string& k, const std::vector<int>& a) { return P::SetIntArray(k, a); }, ToInt)},
      {"float-array",
       ArrayKind<float>([](const std::string& k) { return P::GetFloatArray(k); },
                        [](const std::string& k, const std::vector<float>& a) { return P::SetFloatArray(k, a); },
                        ToFloat)},
      {"bool-array",
       ArrayKind<bool>([](const std::string& k) { return P::GetBoolArray(k); },
                       [](const std::string& k, const std::vector<bool>& a) { return P::SetBoolArray(k, a); }, ToBool)},
      // A JSON null entry goes through to the codec, which refuses it with its own message.
      {"string-array", ArrayKind<std::optional<std::string>>(
                           [](const std::string& k) { return P::GetStringArray(k); },
                           [](const std::string& k, const std::vector<std::optional<std::string>>& a) {
                             return P::SetStringArray(k, a);
                           },
                           [](const Json& e) -> std::optional<std::string> {
                             if (e.is_null()) return std::nullopt;
                             return ToString(e);
                           })},
      {"vector2-array",
       ArrayKind<Vector2>([](const std::string& k) { return P::GetVector2Array(k); },
                          [](const std::string& k, const std::vector<Vector2>& a) { return P::SetVector2Array(k, a); },
                          ToVector2)},
      {"vector3-array",
       ArrayKind<Vector3>([](const std::string& k) { return P::GetVector3Array(k); },
                          [](const std::string& k, const std::vector<Vector3>& a) { return P::SetVector3Array(k, a); },
                          ToVector3)},
      {"quaternion-array", ArrayKind<Quaternion>([](const std::string& k) { return P::GetQuaternionArray(k); },
                                                 [](const std::string& k, const std::vector<Quaternion>& a) {
                                                   return P::SetQuaternionArray(k, a);
                                                 },
                                                 ToQuaternion)},
      {"color-array",
       ArrayKind<Color>([](const std::string& k) { return P::GetColorArray(k); },
                        [](const std::string& k, const std::vector<Color>& a) { return P::SetColorArray(k, a); },
                        ToColor)},
  };
  return kinds;
}

// ---- arguments -----------------------------------------------------------------

struct Args {
  std::vector<std::string> positional;
  // Without --as a key is treated as an int, so a plain get of a key that holds a string ends in
  // the kind mismatch message.
  std::string kind = "int";
};

// Options may stand before, between or after the positional arguments, and the last --as wins.
// Only a leading double dash marks an option, so a negative VALUE such as -5 stays positional.
Args ParseArgs(const std::vector<std::string>& raw, size_t wanted) {
  Args a;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == "--as") {
      if (i + 1 >= raw.size()) throw UsageError{"--as needs a KIND"};
      a.kind = raw[++i];
      // Checked here so that Kinds().at in Get and Set cannot throw std::out_of_range, which
      // Guarded would let through.
      if (!Kinds().count(a.kind)) throw UsageError{"unknown KIND '" + a.kind + "'"};
    } else if (raw[i].rfind("--", 0) == 0) {
      throw UsageError{"unknown option '" + raw[i] + "'"};
    } else {
      a.positional.push_back(raw[i]);
    }
  }
  if (a.positional.size() != wanted)
    throw UsageError{"expected " + std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s")};
  return a;
}

// Runs a command body and turns UsageError into a message, the usage line and status 2. Other
// exceptions pass through. The body's locals, including its session and folder lock, are already
// destroyed when the message is printed.
int Guarded(const char* usage, const std::function<int()>& body) {
  try {
    return body();
  } catch (const UsageError& e) {
    std::fprintf(stderr, "blockhaven-tool prefs: %s\nusage: blockhaven-tool [--data-dir DIR] %s\n", e.message.c_str(),
                 usage);
    return kUsage;
  }
}

// Compares the kind the store holds with the one asked for. Reading a float key as int is refused,
// but bool and int both live as Int, so either can read the other. Kinds without a plain store
// kind are not checked here.
bool WrongPlainKind(Session& s, const KindOps& ops, const std::string& key, const std::string& kind) {
  if (!ops.plain) return false;
  auto held = s.KindOf(key);
  if (!held || *held == *ops.plain) return false;
  std::fprintf(stderr, "blockhaven-tool prefs: %s holds a value of kind %s, not %s\n", key.c_str(), KindName(*held),
               kind.c_str());
  return true;
}

constexpr const char* kListUsage = "prefs list";
constexpr const char* kGetUsage = "prefs get KEY [--as KIND]";
constexpr const char* kSetUsage = "prefs set KEY VALUE [--as KIND]";
constexpr const char* kDeleteAllUsage = "prefs delete-all [--yes]";

int List(Context& ctx) {
  return Guarded(kListUsage, [&] {
    // Called only for its checks: any positional argument or unknown option throws.
    ParseArgs(ctx.args, 0);
    Session s(ctx.dataDir);
    if (s.Unreadable()) return kFailed;
    for (auto& e : s.store->Entries()) {
      Json line;
      line["key"] = e.key;
      line["kind"] = KindName(e.kind);
      line["value"] = EntryValue(e);
      std::printf("%s\n", Dump(line).c_str());
    }
    return kOk;
  });
}

int Get(Context& ctx) {
  return Guarded(kGetUsage, [&] {
    Args a = ParseArgs(ctx.args, 1);
    const std::string& key = a.positional[0];
    const KindOps& ops = Kinds().at(a.kind);
    Session s(ctx.dataDir);
    if (s.Unreadable()) return kFailed;
    // An absent key is an answer, not a failure: it prints null with status 0. This must come
    // before the kind check and the getter, so that a getter's fallback value is not printed as if
    // it were stored.
    if (!ops.present(s, key)) {
      std::printf("null\n");
      return kOk;
    }
    if (WrongPlainKind(s, ops, key, a.kind)) return kFailed;
    Json value = ops.get(s, key);
    std::printf("%s\n", Dump(value).c_str());
    // An error logged while the value was being decoded fails the command even though a value has
    // been printed.
    return s.errors ? kFailed : kOk;
  });
}

int Set(Context& ctx) {
  return Guarded(kSetUsage, [&] {
    Args a = ParseArgs(ctx.args, 2);
    const std::string& key = a.positional[0];
    Json value;
    try {
      // Parsed before the lock is taken and the store opened, so malformed JSON touches nothing. A
      // bare abc fails here; a text needs its JSON quotes even for --as string.
      value = Json::parse(a.positional[1]);
    } catch (const nlohmann::json::exception&) {
      throw UsageError{"VALUE is not JSON: " + a.positional[1] + " (a text is written '\"abc\"')"};
    }
    const KindOps& ops = Kinds().at(a.kind);
    // Declared before the session so that it is released after it: the store is closed while the
    // folder is still held. The same order is used in DeleteAll.
    auto lock = HoldDataFolder(ctx.dataDir);
    if (!lock) return kFailed;
    Session s(ctx.dataDir);
    // A VALUE that is valid JSON but wrong for the kind, such as 1.5 for int, throws from here.
    // Save is then skipped and the command ends with status 2.
    bool stored = ops.set(s, key, value);
    s.store->Save();
    // Speaks up only when nothing was logged, so a refusal is neither silent nor reported twice.
    if (!stored && s.errors == 0)
      std::fprintf(stderr, "blockhaven-tool prefs: the store did not take %s\n", key.c_str());
    return stored && s.errors == 0 ? kOk : kFailed;
  });
}

// Erasing every key is the one command that cannot be undone: a person at a
// terminal is asked, a script must say --yes.
int DeleteAll(Context& ctx) {
  return Guarded(kDeleteAllUsage, [&] {
    bool yes = false;
    std::vector<std::string> rest;
    for (const std::string& a : ctx.args) {
      if (a == "--yes" || a == "-y")
        yes = true;
      else
        rest.push_back(a);
    }
    // The confirmation flags are taken out first because ParseArgs would reject --yes as an
    // unknown option and count -y as a positional argument.
    ParseArgs(rest, 0);
    auto lock = HoldDataFolder(ctx.dataDir);
    if (!lock) return kFailed;
    Session s(ctx.dataDir);
    if (s.Unreadable()) return kFailed;
    // Taken before the deletion, since the prompt and the final message both need the number of
    // keys that were there.
    const size_t count = s.store->Entries().size();
    if (!yes) {
      // With stdin from a pipe or file there is nobody to ask, so nothing is read from it and
      // nothing is removed.
      if (!::isatty(STDIN_FILENO)) {
        std::fprintf(stderr,
                     "blockhaven-tool prefs: delete-all removes all %zu keys of %s; run it with --yes to confirm\n",
                     count, s.store->file().c_str());
        return kUsage;
      }
      std::fprintf(stderr, "Remove all %zu keys of %s? This cannot be undone. [y/N] ", count, s.store->file().c_str());
      std::fflush(stderr);
      char answer[16] = {};
      // Only the first character counts: "yes" and "Y" confirm, while an empty line, a leading
      // space or end of input means no.
      if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
        std::fprintf(stderr, "Nothing removed.\n");
        return kFailed;
      }
    }
    s.store->DeleteAll();
    s.store->Save();
    // Covers errors logged by either the deletion or the save, so the "removed" line is printed
    // only when neither logged one.
    if (s.errors) return kFailed;
    std::printf("removed %zu key%s\n", count, count == 1 ? "" : "s");
    return kOk;
  });
}

// Must stay above getCmd: objects at namespace scope in one file are initialised in order of
// definition, and getCmd reads this string while it is being constructed.
const std::string kKindsHelp =
    "KIND: int (default), float, string, bool, long, vector2, vector3, quaternion, color, or int, float, bool, "
    "string, vector2, vector3, quaternion, color followed by -array";

// Constructing these objects adds the commands to the registry before main runs. Commands()
// creates its list on first call, so it does not matter which source file is initialised first.
ToolCommand listCmd("prefs list", kListUsage, List);
ToolCommand getCmd("prefs get", std::string(kGetUsage) + "   " + kKindsHelp, Get);
ToolCommand setCmd("prefs set", std::string(kSetUsage) + "   VALUE is JSON", Set);
ToolCommand deleteAllCmd("prefs delete-all", kDeleteAllUsage, DeleteAll);

}  // namespace
}  // namespace bh::tool
