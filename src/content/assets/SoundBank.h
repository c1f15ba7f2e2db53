// Sounds made by code at start-up: four dig/place clips per material stem
// (named stem + "1" .. "4"), the two landing thuds and a music loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Components.h"

namespace bh::assets {

constexpr int kSoundRate = 22050;

// The material stems that have clips.
const std::vector<std::string>& SoundStems();
// The stem each block id uses for its dig and place sound (entry id - 1),
// as a scene's block-sound list expects; the stems are the block table's.
std::vector<std::string> DefaultBlockSoundStems(int count = 35);

// Every short clip: stem1..stem4 for each stem, then "fallsmall" and "fallbig".
std::vector<std::shared_ptr<AudioClip>> MakeSoundClips();
// A seamless loop of a few bars, named "music".
std::shared_ptr<AudioClip> MakeMusicLoop();

}  // namespace bh::assets
