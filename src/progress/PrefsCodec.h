// The typed-array codec as a plain static class (the level map keeps its
// camera position through it).
#pragma once

#include "progress/TypedArrayCodec.h"

namespace bh {

class PrefsCodec : public TypedArrayCodec<PrefsCodec> {};

extern template class TypedArrayCodec<PrefsCodec>;

}  // namespace bh
