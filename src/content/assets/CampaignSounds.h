// The campaign's own sounds, made by code the first time they are asked for:
// interface moves and clicks, the purchase and refusal chimes, the
// character's steps on each surface, jump, land, hurt and fall into lava,
// coins and gems, the crate's smash, the door unlocking and opening, the
// ferry's motor, a tower charging and firing, a bullet in flight and its
// impact, the win and loss stingers, the last seconds' tick, and three
// music loops (menus, levels, results). Effects peak at -1 dBFS and the music
// sits at -14 dBFS RMS in its clip, so the players' volumes set the mix.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Components.h"

namespace bh::assets {

// "click", "move", "buy", "refuse", "jump", "land", "hurt", "fall",
// "stepGrass", "stepStone", "stepMetal", "pickup", "coin", "gem", "smash",
// "unlock", "door", "doorOpen", "ferry", "charge", "fire", "whiz", "impact",
// "lava", "win", "lose", "tick", "menuMusic", "levelMusic", "resultMusic";
// null for any other name. Safe to ask from any thread; each clip is made
// once.
std::shared_ptr<AudioClip> CampaignClip(const std::string& name);

}  // namespace bh::assets
