#include "content/assets/GameAssets.h"

#include <future>
#include <thread>

namespace bh::assets {

namespace {

std::shared_ptr<Material> ChunkMaterial(const std::string& name, const std::shared_ptr<Texture>& atlas,
                                        MaterialKind kind, bool insane) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->mainTexture = atlas;
  m->kind = kind;
  m->receivesShadows = insane;
  m->fog = insane;
  m->skyLit = true;  // dark where the sky does not reach, when the scene says so
  return m;
}

GameAssets Make() {
  GameAssets a;
  a.atlas = MakeBlockAtlas();
  a.particleTextures = MakeParticleTextures(*a.atlas);
  a.blockIcons = MakeBlockIcons(*a.atlas);
  a.fastChunkMat = ChunkMaterial("fastChunkMat", a.atlas, MaterialKind::Opaque, false);
  a.standardChunkMat = ChunkMaterial("standardChunkMat", a.atlas, MaterialKind::Cutout, false);
  a.epicImageEffectsChunkMat = ChunkMaterial("epicImageEffectsChunkMat", a.atlas, MaterialKind::Cutout, true);
  a.particleMat = std::make_shared<Material>();
  a.particleMat->name = "particles";
  a.particleMat->kind = MaterialKind::Cutout;
  a.particleMat->mainTexture = a.particleTextures.front();
  a.reticleMat = std::make_shared<Material>();
  a.reticleMat->name = "retDel";
  a.reticleMat->kind = MaterialKind::Unlit;
  a.reticleMat->color = Color{0.05f, 0.05f, 0.05f, 1.0f};
  a.reticleMat->wireframe = true;
  a.clips = MakeSoundClips();
  // The music loop is the longest thing to synthesise and nothing needs it
  // before the sandbox's music starts: it is made on a thread of its own
  // while the game starts, and its first play waits for it if need be.
  a.music = std::make_shared<AudioClip>();
  a.music->name = "music";
  a.music->frequency = kSoundRate;
  // With one processor, or in a build without threads (the browser's
  // one-thread build), no thread can be started: the loop is then made at
  // its first play instead.
  const std::launch when = std::thread::hardware_concurrency() > 1 ? std::launch::async : std::launch::deferred;
  auto made = std::make_shared<std::shared_future<std::shared_ptr<AudioClip>>>(std::async(when, MakeMusicLoop).share());
  a.music->synthesise = [made](AudioClip& clip) {
    const std::shared_ptr<AudioClip> loop = made->get();
    clip.frequency = loop->frequency;
    clip.channels = loop->channels;
    clip.samples = std::move(loop->samples);
  };
  a.whiteSprite = WhiteSprite();
  return a;
}

}  // namespace

std::shared_ptr<AudioClip> GameAssets::FindClip(const std::string& name) const {
  for (auto& c : clips)
    if (c->name == name) return c;
  return music && music->name == name ? music : nullptr;
}

const std::shared_ptr<Sprite>& WhiteSprite() {
  static const std::shared_ptr<Sprite> sprite = [] {
    auto white = std::make_shared<Texture>();
    white->name = "white";
    white->width = white->height = 4;
    white->pixels.assign(16, Color32{255, 255, 255, 255});
    white->version = 1;
    auto s = std::make_shared<Sprite>();
    s->name = "white";
    s->texture = white;
    return s;
  }();
  return sprite;
}

const GameAssets& Assets() {
  static const GameAssets assets = Make();
  return assets;
}

ParticleSystem& BuildBlockBurst(GameObject& o) {
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.burstCount = 24;
  ps.duration = 0.05f;
  ps.startLifetime = 0.8f;
  ps.startSpeed = 2.5f;
  ps.startSize = 0.12f;
  o.AddComponent<Renderer>().material = std::make_shared<Material>(*Assets().particleMat);
  return ps;
}

}  // namespace bh::assets
