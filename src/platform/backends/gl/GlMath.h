// The drawing maths is backend-neutral (the draw list culls with it); the GL
// code keeps calling it by its own names.
#pragma once

#include "platform/core/RenderMath.h"

namespace bh::gl {

using render::Frustum;
using render::Inverse;
using render::InvertInDouble;
using render::Mat4;
using render::TransformBounds;

}  // namespace bh::gl
