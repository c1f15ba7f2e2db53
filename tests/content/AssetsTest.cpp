// The assets made at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "content/BuildList.h"
#include "content/assets/CampaignSounds.h"
#include "content/assets/GameAssets.h"

namespace bh::assets {
namespace {

// Pixel counts by alpha, and the mean colour of the opaque pixels. Half-transparent pixels are in
// neither count, so the two need not add up to the whole tile.
struct TileStats {
  int opaque = 0, clear = 0;
  double r = 0, g = 0, b = 0;
};

// Reads one tile of the atlas, whose corner is given as a fraction of the atlas size. For (0.125,
// 0.875) in a 128-pixel atlas the corner is pixel (16, 112), at index 112 * 128 + 16 = 14352.
TileStats Stats(const Texture& atlas, Vector2 tile) {
  TileStats s;
  int x0 = int(std::lround(tile.x * kAtlasPixels)), y0 = int(std::lround(tile.y * kAtlasPixels));
  for (int y = 0; y < kTilePixels; ++y)
    for (int x = 0; x < kTilePixels; ++x) {
      const Color32& c = atlas.pixels[size_t((y0 + y) * atlas.width + x0 + x)];
      if (c.a == 255) {
        ++s.opaque;
        s.r += c.r;
        s.g += c.g;
        s.b += c.b;
      } else if (c.a == 0) {
        ++s.clear;
      }
    }
  // A tile with no opaque pixel keeps a mean of 0 instead of dividing by zero.
  if (s.opaque) s.r /= s.opaque, s.g /= s.opaque, s.b /= s.opaque;
  return s;
}

// The atlas is the block table's paint column turned into pixels: every
// tile a row paints holds exactly what that paint makes on its own, and a
// tile a row only names is painted by another row. (Which tile each face
// shows is checked against the world's rules by the exact mesh tests.)
TEST(BlockAtlasTest, EveryTileIsWhatItsRowPaints) {
  auto atlas = MakeBlockAtlas();
  auto region = [](const Texture& t, const blocks::Tile& tile) {
    std::vector<Color32> out;
    for (int y = 0; y < kTilePixels; ++y)
      for (int x = 0; x < kTilePixels; ++x)
        out.push_back(t.pixels[size_t((tile.row * kTilePixels + y) * t.width + tile.col * kTilePixels + x)]);
    return out;
  };
  for (int id = 0; id < 256; ++id)
    for (blocks::Face f : {blocks::Face::Top, blocks::Face::Side, blocks::Face::Bottom}) {
      SCOPED_TRACE(std::to_string(id) + " " + blocks::Kind(uint8_t(id)).name + " face " + std::to_string(int(f)));
      const blocks::Tile& tile = blocks::TileOf(uint8_t(id), f);
      EXPECT_EQ(blocks::TileUV(uint8_t(id), f), (Vector2{tile.col * kTileSize, tile.row * kTileSize}));
      EXPECT_GT(Stats(*atlas, blocks::TileUV(uint8_t(id), f)).opaque, 0) << "a tile no row paints";
      if (tile.paint.pattern == blocks::Pattern::None) continue;
      Texture alone;
      alone.width = alone.height = kAtlasPixels;
      alone.pixels.assign(size_t(kAtlasPixels * kAtlasPixels), Color32{0, 0, 0, 0});
      PaintTile(alone, tile);
      EXPECT_TRUE(region(alone, tile) == region(*atlas, tile));
    }
}

TEST(BlockAtlasTest, EveryUsedTileIsPaintedAndTheRestAreEmpty) {
  auto atlas = MakeBlockAtlas();
  ASSERT_EQ(atlas->width, 128);
  ASSERT_EQ(atlas->height, 128);
  EXPECT_TRUE(atlas->nearestFilter);
  EXPECT_EQ(atlas->pixels, MakeBlockAtlas()->pixels);  // deterministic
  // Collects each distinct corner once, since many ids repeat a tile over their faces or share it
  // with another id.
  std::set<std::pair<float, float>> used;
  for (int id = 1; id <= blocks::kLastTiled; ++id)
    for (blocks::Face f : {blocks::Face::Top, blocks::Face::Side, blocks::Face::Bottom}) {
      Vector2 t = blocks::TileUV(uint8_t(id), f);
      used.insert({t.x, t.y});
      TileStats s = Stats(*atlas, t);
      // Ids below 29 are full cubes and must cover all 16 * 16 = 256 pixels. Id 14 is left out
      // because its leaves have holes.
      if (id < 29 && id != 14) {
        EXPECT_EQ(s.opaque, 256) << "cube tile of id " << id;
      }
      if (id >= 29) {
        // Plants stand on see-through ground.
        EXPECT_GT(s.clear, 128) << id;
        // The lower bound makes sure there is a plant to see and not just an empty tile.
        EXPECT_GT(s.opaque, 8) << id;
      }
    }
  for (int col = 0; col < 8; ++col)
    for (int row = 0; row < 8; ++row) {
      // Multiples of one eighth are exact in a float, so these corners can be looked up in the set
      // without a tolerance.
      Vector2 t{col * kTileSize, row * kTileSize};
      if (used.count({t.x, t.y})) continue;
      EXPECT_EQ(Stats(*atlas, t).clear, 256) << "unused tile " << col << "," << row;
    }
  // Three full rows, then two rows of seven; the bottom three rows are free.
  EXPECT_EQ(used.size(), 38u);
}

TEST(BlockAtlasTest, LeavesHaveHolesAndOresAreFiveDistinctColours) {
  auto atlas = MakeBlockAtlas();
  TileStats leaves = Stats(*atlas, blocks::TileUV(uint8_t(14), blocks::Face::Top));
  EXPECT_GT(leaves.opaque, 100);
  // Together with the line above this allows 101 to 225 opaque pixels, so the tile is neither
  // solid nor mostly empty.
  EXPECT_GT(256 - leaves.opaque, 30);  // holes, only partly covered
  TileStats grassTop = Stats(*atlas, blocks::TileUV(uint8_t(2), blocks::Face::Top));
  TileStats soil = Stats(*atlas, blocks::TileUV(uint8_t(1), blocks::Face::Top));
  // Compares mean colours rather than single pixels, so the painted grain may change as long as
  // grass stays clearly green and soil stays brown.
  EXPECT_GT(grassTop.g, grassTop.r * 1.3);
  EXPECT_GT(soil.r, soil.g);
  EXPECT_GT(soil.g, soil.b);
  // Ores differ from stone and from each other by their flecks.
  std::vector<std::vector<Color32>> ores;
  for (int id = 8; id <= 12; ++id) {
    Vector2 t = blocks::TileUV(uint8_t(id), blocks::Face::Top);
    std::vector<Color32> px;
    // Copies the tile row by row, so two ores compare equal only if every pixel matches. The casts
    // need no rounding, as an eighth of 128 is a whole number: 0.75 * 128 = 96.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) px.push_back(atlas->pixels[size_t((int(t.y * 128) + y) * 128 + int(t.x * 128) + x)]);
    ores.push_back(px);
  }
  // Starting j after i compares each of the ten pairs once. Adding 8 turns an index back into a
  // block id for the message.
  for (size_t i = 0; i < ores.size(); ++i)
    for (size_t j = i + 1; j < ores.size(); ++j) EXPECT_NE(ores[i], ores[j]) << "ores " << i + 8 << " and " << j + 8;
}

TEST(GameAssetsTest, ParticleTexturesIconsAndChunkMaterialsPerMode) {
  const GameAssets& a = Assets();
  // Both calls must return the same object, so the pictures are shared and not made again for each
  // caller.
  EXPECT_EQ(&a, &Assets());
  ASSERT_EQ(a.particleTextures.size(), size_t(blocks::kLastTiled));
  ASSERT_EQ(a.blockIcons.size(), size_t(blocks::kLastTiled));
  // Id 0 has no picture, so the lists start at id 1 and entry id - 1 belongs to id. Further down,
  // entry 1 is therefore grass, id 2.
  for (int id = 1; id <= blocks::kLastTiled; ++id) {
    const Texture& p = *a.particleTextures[size_t(id - 1)];
    EXPECT_EQ(p.width * p.height, int(p.pixels.size()));
    const Sprite& icon = *a.blockIcons[size_t(id - 1)];
    ASSERT_TRUE(icon.texture);
    int opaque = int(std::count_if(icon.texture->pixels.begin(), icon.texture->pixels.end(),
                                   [](const Color32& c) { return c.a == 255; }));
    // Cubes must fill much of their icon, while thin plants need only a few opaque pixels.
    EXPECT_GT(opaque, id < 29 ? 600 : 20) << "icon " << id;
  }
  // The grass burst shows grass colours (its side tile).
  EXPECT_NE(a.particleTextures[1]->pixels, a.particleTextures[2]->pixels);
  EXPECT_EQ(a.fastChunkMat->kind, MaterialKind::Opaque);
  EXPECT_EQ(a.standardChunkMat->kind, MaterialKind::Cutout);
  EXPECT_EQ(a.epicImageEffectsChunkMat->kind, MaterialKind::Cutout);
  EXPECT_TRUE(a.epicImageEffectsChunkMat->receivesShadows && a.epicImageEffectsChunkMat->fog);
  // Both settings must be off, which the "or" inside EXPECT_FALSE demands. Shadows and fog are
  // what set the epic material apart from the standard one, as both are cutout.
  EXPECT_FALSE(a.standardChunkMat->receivesShadows || a.standardChunkMat->fog);
  for (auto* m : {&a.fastChunkMat, &a.standardChunkMat, &a.epicImageEffectsChunkMat})
    EXPECT_EQ((*m)->mainTexture, a.atlas);
  EXPECT_TRUE(a.reticleMat->wireframe);
}

TEST(SoundBankTest, FourClipsPerStemFallsAndAMusicLoop) {
  auto clips = MakeSoundClips();
  const GameAssets& a = Assets();
  std::set<std::string> names;
  for (auto& c : clips) {
    names.insert(c->name);
    EXPECT_EQ(c->frequency, kSoundRate);
    EXPECT_GT(c->Length(), 0.1f) << c->name;
    EXPECT_LT(c->Length(), 0.6f) << c->name;
    int peak = 0;
    // The sample is widened to int before abs, because -32768 has no positive counterpart in 16
    // bits.
    for (int16_t s : c->samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 4000) << c->name << " is nearly silent";
  }
  for (const char* stem : {"stone", "soil", "grass", "wood", "leaves", "sand", "cloth"})
    for (int v = 1; v <= 4; ++v) EXPECT_TRUE(names.count(stem + std::to_string(v))) << stem << v;
  EXPECT_TRUE(names.count("fallsmall") && names.count("fallbig"));
  // The variants of a stem must really differ, or picking among them would always sound the same.
  EXPECT_NE(a.FindClip("stone1")->samples, a.FindClip("stone2")->samples);
  // Comparing by index also relies on the clips coming back in the same order from each call.
  EXPECT_EQ(MakeSoundClips()[5]->samples, clips[5]->samples);  // deterministic
  // Every block's stem has its clips.
  for (const std::string& stem : DefaultBlockSoundStems()) EXPECT_TRUE(names.count(stem + "1")) << stem;
  EXPECT_EQ(DefaultBlockSoundStems().size(), 35u);

  // A separate loop made on the spot, against which the shared one is compared at the end.
  auto music = MakeMusicLoop();
  EXPECT_EQ(music->name, "music");
  EXPECT_GT(music->Length(), 8.0f);
  // The loop's seam is quiet on both sides, so it repeats without a click.
  EXPECT_LT(std::abs(int(music->samples.front())), 300);
  EXPECT_LT(std::abs(int(music->samples.back())), 300);

  // The shared loop is made in the background and is whole by its first play.
  Engine engine;
  AudioSource& source = engine.CreateObject("music").AddComponent<AudioSource>();
  source.clip = Assets().music;
  source.Play();
  // The shared clip's fields are read only after Play(), the point by which the background work
  // has to be finished.
  EXPECT_EQ(source.clip->name, "music");
  EXPECT_EQ(source.clip->frequency, music->frequency);
  EXPECT_TRUE(source.clip->samples == music->samples);
}

// The first scene's slow content is started on other threads while the game
// opens its window; whoever asks for it meanwhile waits for the one object.
TEST(ScenePreparationTest, TheTitlesMusicIsMadeOnceWhoeverAsksFirst) {
  content::ScenePreparation preparation = content::PrepareScene("Title");
  // With one hardware thread, or when the count is unknown and reported as 0, the number of jobs
  // started is left unchecked.
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_EQ(preparation.started(), 2u);
  }
  // Sized before the threads start, because each one writes through a reference to its own element
  // and a growing vector would move them.
  std::vector<std::shared_ptr<AudioClip>> got(6);
  std::vector<std::thread> askers;
  for (auto& clip : got) askers.emplace_back([&clip] { clip = CampaignClip("menuMusic"); });
  // Joining first makes the slots safe to read here, since each is written by another thread.
  for (auto& t : askers) t.join();
  preparation.Wait();
  ASSERT_TRUE(got[0]);
  // Shared pointers compare by address, so this asks for one and the same clip and not just equal
  // sound.
  for (auto& clip : got) EXPECT_EQ(clip, CampaignClip("menuMusic"));
  EXPECT_GT(got[0]->Length(), 8.0f);
  EXPECT_EQ(CampaignClip("noSuchClip"), nullptr);
  // An unknown scene name is not an error; like Worlds, it simply starts no work.
  EXPECT_EQ(content::PrepareScene("NoSuchScene").started(), 0u);
  EXPECT_EQ(content::PrepareScene("Worlds").started(), 0u);
}

}  // namespace
}  // namespace bh::assets
