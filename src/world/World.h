// The sandbox world: the block array, the chunk grid, block and chunk queries,
// start-up (load or generate), the timed generation chain, chunk streaming
// around the player, the save file hooks and the graphics modes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "world/BlockArray.h"
#include "world/ChunkGrid.h"
#include "world/GraphicsMode.h"
#include "world/TimeOfDay.h"
#include "world/WorldBoundary.h"
#include "world/WorldGen.h"
#include "world/save/ResumeRecord.h"

namespace bh {

class Chunk;
struct WorldData;

// What the world needs of the player and the pause menu, which it does not
// know: the scene that puts them together fills these in (the player library's
// LinkWorldToPlayer does). A hook left empty, or one that answers false,
// means that part is not in the scene.
struct WorldLinks {
  // The hotbar and selected slot, to save; false when there is no hotbar.
  std::function<bool(std::vector<uint8_t>& blocks, int32_t& slot)> readHotbar;
  // A loaded or freshly generated world hands its hotbar over.
  std::function<void(const std::vector<uint8_t>& blocks, int32_t slot)> writeHotbar;
  // The pause menu's music and inverted-look options; false without a menu.
  std::function<bool(bool& music, bool& invertMouse)> readOptions;
  std::function<void(bool music, bool invertMouse)> writeOptions;
  // The player has been put on the ground: it may start moving.
  std::function<void()> playerLanded;
  // A new world is about to be generated from seed s (the world list notes it).
  std::function<void(int s)> generating;
};

class World : public Behaviour {
 public:
  World();
  ~World() override;
  const char* KindName() const override { return "World"; }

  // ---- fields, in declared order (scene values marked) ----------------------
  std::string seed;  // scene; consulted by nothing
  int s = 0;         // numeric seed, 0 .. 99 999
  GraphicsMode gMode = GraphicsMode::Fancy;
  Ref<CameraEffect> motionBlurEffect;                  // scene
  Ref<CameraEffect> bloomEffect;                       // scene
  Ref<CameraEffect> occlusionEffect;                   // scene
  Ref<Light> sun;                                      // scene
  std::shared_ptr<Material> epicImageEffectsChunkMat;  // scene; Insane
  std::shared_ptr<Material> standardChunkMat;          // scene; Fancy
  std::shared_ptr<Material> fastChunkMat;              // scene; Fast
  std::shared_ptr<Material> gravelMat2;                // scene; unused
  std::shared_ptr<Material> sandMat2;                  // scene; unused
  Template physicsGravel;                              // scene; unused
  Template physicsSand;                                // scene; unused
  int chunkSize = 16;
  float viewDistance = 6.0f;
  int worldWidth = 128;
  int worldHeight = 32;
  static Ref<World> currentWorld;
  BlockArray world;
  Template chunk;                                          // scene; copied for every chunk
  Ref<GameObject> player;                                  // scene
  Template particles;                                      // scene; block-break and landing burst
  std::vector<std::shared_ptr<Texture>> particleTextures;  // scene; entry id - 1
  ChunkGrid chunks;
  bool finishedGeneratingChunks = false;
  int counter = 0;
  Vector3Int lastPlayerChunkPos{0, 1000, 0};
  Vector3Int playerChunkPos;
  Vector3Int playerPos;
  std::vector<Vector3Int> chunkSpawnCues;
  Ref<Text> loadingWorldInfo;                   // scene
  Ref<Text> loadingWorldInfoShadow;             // scene
  Ref<GameObject> loadingScreen;                // scene
  Ref<AudioSource> music;                       // scene
  std::shared_ptr<WorldData> currentWorldData;  // never null
  bool worldIsFromSaveFile = false;
  bool worldInitialized = false;
  float curNoise = 0.0f;

  // Set by the scene before start-up.
  WorldLinks links;

  // Which of the player's worlds this is: its folder under the data folder
  // ("" for the first world, whose save sits in the data folder itself).
  std::filesystem::path saveFolder;
  // A world made with a chosen seed generates from it instead of drawing one
  // (-1: draw). Only for a world that has never been generated.
  int chosenSeed = -1;

  // Seconds a chunk made by the streaming pass takes to fade in
  // (Renderer::fade 0 -> 1), so chunks do not pop into view at the edge.
  float chunkFadeSeconds = 0.25f;

  // The world's time of day: a new world starts at the scene's sun; a saved
  // one goes on where it was left (kept in its own small file beside the
  // save, TimeOfDayFilePath, saved and loaded with the world).
  TimeOfDay timeOfDay;
  std::string TimeOfDayFilePath() const;

  // Counts the writes to the block array made through the world (play,
  // planting) and its fillings (generation, a load), so followers of the
  // blocks (the sky light) know when to look again.
  uint64_t blockEdits = 0;

  // Threads the generation passes may use (0: one per processor). The bytes
  // are the same for any count.
  int generationThreads = 0;

  // Before the start set is built, put the player just above the ground of
  // its column, so the start set's sphere is centred where the player will
  // stand (the scene's start height is only a guess made before the terrain
  // exists). The game's scene sets it; off, the player starts where placed.
  bool spawnOnSurface = false;
  // Keep where the player left this world (resume.txt beside the save) and
  // put them back there when the world is entered again.
  bool resumes = false;
  // Seconds of game time after a change (a block, the hotbar, an option)
  // before the world is saved on its own; 0: only at quit and from the menus.
  float autosaveSeconds = 0.0f;
  // Shown for savedMarkSeconds when an autosave has landed (scene; none in
  // headless and recorded runs).
  Ref<GameObject> savedMark;
  float savedMarkSeconds = 1.5f;

  int worldBlockWidth() const { return worldWidth * chunkSize; }
  int worldBlockHeight() const { return worldHeight * chunkSize; }

  // ---- hooks ----------------------------------------------------------------
  void Awake() override;              // start-up: load or generate
  void Update() override;             // position bookkeeping and streaming trigger
  void OnApplicationQuit() override;  // saves the world
  void OnAppBackground() override;    // saves now, and waits for the file
  void OnDestroy() override;          // lets a save still being written finish

  // ---- blocks and chunks ----------------------------------------------------
  uint8_t GetBlock(int x, int y, int z) const;
  void TrySetBlock(int x, int y, int z, uint8_t block);
  void PlaceBlock(int x, int y, int z, uint8_t block);
  bool ChunkIsWithinBounds(int cx, int cy, int cz) const;
  bool ChunkExistsAt(int cx, int cy, int cz) const;
  bool ChunkIsObscured(int cx, int cy, int cz) const;
  bool BlockIsObscured(int x, int y, int z) const;
  bool InvisibleChunk(int cx, int cy, int cz) const;
  bool BlockIsShadedAt(int x, int y, int z) const;
  uint8_t GetBlockUnderPlayer() const;

  // ---- generation chain -----------------------------------------------------
  void GenerateWorld();
  void SpawnOres();
  void GenerateCaves();
  void Plant();

  // ---- streaming ------------------------------------------------------------
  Routine GenerateChunks();
  void SpawnNextChunk();
  void GenerateStartChunks();
  void GenerateChunksAroundPlayer();
  void ForceLoadChunkAt(int cx, int cy, int cz);
  void FloorPlayer();

  // ---- save file ------------------------------------------------------------
  void LoadWorld();
  void SaveWorld();
  void GenerateNewWorld();
  void NewWorldGen();
  // Where the world lives on disk: the data folder + saveFolder + "/general.data".
  std::string SaveFilePath() const;
  // resume.txt beside the save file.
  std::string ResumeFilePath() const;
  // Takes a copy of the world and writes it on a worker: the same atomic
  // write as SaveWorld. False when one is still being written (it is not
  // started twice) or there is nothing to save yet.
  bool StartAutosave();
  // Blocks until an autosave being written has landed (or failed).
  void WaitForAutosave();
  bool autosaveRunning() const { return autosave_.valid(); }
  // Game time at which the next autosave is due; below 0 when none is.
  double autosaveDueAt() const { return autosaveDueAt_; }
  // Lines of the resume record that the world does not read itself (say,
  // the time of day), by key: read from the record when the world is
  // entered, written back with it at every save. A behaviour that keeps
  // such a value sets its line here; the value may not hold a line break.
  std::map<std::string, std::string>& resumeKeys() { return resume_.other; }
  // Where a saved player position may stand: the position itself when its
  // cells are free, else the lowest free cell above it, inside the world.
  Vector3 SafeStandingPosition(Vector3 position) const;

  // ---- graphics modes -------------------------------------------------------
  void ChangeGraphicsMode();
  Routine ChangeGraphicsModeRoutine();
  // Effects, fog and sun shadows of the current mode.
  void ApplyGraphicsOptions();
  // The chunk material of the current mode.
  std::shared_ptr<Material> ChunkMaterial() const;
  void SpawnLandParticles();

  // ---- helpers shared by the paths above -------------------------------------
  // Recomputes playerChunkPos and playerPos from the player's position.
  void UpdatePlayerPositions();
  // Creates the chunk object for chunk position q and stores it in its slot;
  // fadeIn for one that streams into view (it fades in over chunkFadeSeconds).
  Chunk* CreateChunk(Vector3Int q, bool fadeIn = false);
  // Sorts chunkSpawnCues nearest first to playerPos.
  void SortCues();
  void ShowStatus(const std::string& text);
  // The start set around the player: half the view distance plus the
  // player's column down to layer 1, created at once nearest first.
  void BuildStartSet();
  // A copy of `particles` at the position, textured for block id `textureOf`.
  void SpawnBurst(Vector3 position, uint8_t textureOf);
  // The chunk recipe used when the scene gives none: tag "Chunk", a mesh
  // filter, a mesh renderer, a mesh collider and the Chunk behaviour.
  static const Template& DefaultChunkTemplate();

  // The collision stand-in for unbuilt ground and the world's edges.
  const WorldBoundary& boundary() const { return boundary_; }

  // Wall-clock seconds spent in this world's own code during the current frame
  // (the per-frame step, scheduled steps, streaming and chunk builds); reset by
  // the caller. Only the headless play tool reads it.
  double worldCodeSeconds = 0.0;

 private:
  // Bit k set when cell (x, y, z0 - 1 + k), k = 0 .. 17, is not air.
  uint32_t SolidRowMask(int x, int y, int z0) const;
  void FillRecord();
  // Moves the unreadable save aside (logged); false with failureLine + why.
  bool KeepUnreadableSave(const std::string& failureLine);
  bool WriteRecord(bool withMap);
  // Posts the Retry / Quit without saving notice after a failed save at quit.
  void OfferSaveRetry();
  bool lastSaveFailed_ = false;
  std::string lastSaveError_;
  // ---- autosave and resume ----
  void RefreshBoundary();
  void ApplyResume();
  void PlaceOnSurface();
  std::optional<save::ResumeRecord> CurrentResume() const;
  void WriteResume();
  // Notes a change that the next autosave must carry.
  void MarkChanged();
  void TickAutosave();
  void FinishAutosave();
  // Hotbar, slot and options as last saved, to notice a change of them.
  std::vector<uint8_t> savedState_;
  std::vector<uint8_t> StateNow() const;
  std::future<std::string> autosave_;
  double autosaveDueAt_ = -1.0;
  bool autosaveFailureShown_ = false;
  double savedMarkUntil_ = -1.0;
  bool resumed_ = false;
  save::ResumeRecord resume_;  // as read, so keys of later versions are kept
  WorldBoundary boundary_;
  uint64_t blockRevision_ = 0;
  // False while a new world's generation chain has not planted yet.
  bool generationDone_ = false;
  // Chunks still fading in, with the time each was made.
  struct Fading {
    Ref<Chunk> chunk;
    double since = 0.0;
  };
  std::vector<Fading> fading_;
  void AdvanceFades();
  // The save could be neither read nor moved aside: nothing may replace it.
  bool unreadableSaveInPlace_ = false;
  // Dense-terrain flags (density above 0.4) kept from the terrain pass for the
  // ore pass, then dropped.
  gen::DenseFlags denseCells_;
};

}  // namespace bh
