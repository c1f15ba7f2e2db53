// Opens the level map in the background as soon as its object exists.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class LoadLevel : public Behaviour {
 public:
  const char* KindName() const override { return "LoadLevel"; }
  void Awake() override { Engine::Current().LoadSceneAsync("SelectLevel"); }
};

}  // namespace bh
