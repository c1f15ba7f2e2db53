// The reward screen: a gold and a soul reward drawn on opening, doubled once
// on request, paid into the store on request.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class Prize : public Behaviour {
 public:
  const char* KindName() const override { return "Prize"; }
  int goldprize = 0;
  int soulprize = 0;
  Ref<Text> goldnumber;
  Ref<Text> soulnumber;
  bool doubletime = false;

  void Start() override;
  void Update() override;
  void Double();
  void Save();
};

}  // namespace bh
