// Everything generated at start-up, made once and shared by every scene: the
// block atlas, particle textures, hotbar icons, the chunk materials of the
// three graphics modes and the sounds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/assets/BlockAtlas.h"
#include "content/assets/SoundBank.h"
#include "platform/engine/Engine.h"

namespace bh::assets {

struct GameAssets {
  std::shared_ptr<Texture> atlas;
  std::vector<std::shared_ptr<Texture>> particleTextures;  // entry id - 1
  std::vector<std::shared_ptr<Sprite>> blockIcons;         // entry id - 1
  // Chunk materials: Fast draws leaves opaque; Fancy cuts out leaves and
  // plants; Insane also takes fog and the sun's shadow.
  std::shared_ptr<Material> fastChunkMat;
  std::shared_ptr<Material> standardChunkMat;
  std::shared_ptr<Material> epicImageEffectsChunkMat;
  std::shared_ptr<Material> particleMat;  // cut-out, texture set per burst
  std::shared_ptr<Material> reticleMat;   // wireframe outline of the dig target
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::shared_ptr<AudioClip> music;
  std::shared_ptr<Sprite> whiteSprite;  // plain panels and buttons

  std::shared_ptr<AudioClip> FindClip(const std::string& name) const;
};

// Made on first use; the same object for the rest of the run.
const GameAssets& Assets();

// The plain white sprite of panels and buttons (the one in Assets()), on its
// own: the menus need it, and asking for it must not make the whole
// sandbox's atlas, sounds and music before a title can show.
const std::shared_ptr<Sprite>& WhiteSprite();

// Builds the short particle burst of a broken block or a landing on `o`:
// the particle system and a renderer with its own copy of the particle
// material (each burst gets its block's texture).
ParticleSystem& BuildBlockBurst(GameObject& o);

}  // namespace bh::assets
