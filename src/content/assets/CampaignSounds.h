// The campaign's own sounds, made by code the first time they are asked for:
// interface clicks and the purchase and refusal chimes, the character's jump,
// land, hurt and fall, pickups, the door, the win fanfare, the last seconds'
// tick, and two music loops (menus and levels).
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Components.h"

namespace bh::assets {

// "click", "buy", "refuse", "jump", "land", "hurt", "fall", "pickup", "door",
// "win", "tick", "menuMusic", "levelMusic"; null for any other name. Safe to
// ask from any thread; each clip is made once.
std::shared_ptr<AudioClip> CampaignClip(const std::string& name);

}  // namespace bh::assets
