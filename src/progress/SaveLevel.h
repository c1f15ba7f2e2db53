// The typed-array codec under the name the level-result saver uses. It is a
// behaviour type so scenes can carry it, but it has no per-object state.
#pragma once

#include "platform/engine/Behaviour.h"
#include "progress/TypedArrayCodec.h"

namespace bh {

class SaveLevel : public Behaviour, public TypedArrayCodec<SaveLevel> {
 public:
  const char* KindName() const override { return "SaveLevel"; }
};

extern template class TypedArrayCodec<SaveLevel>;

}  // namespace bh
