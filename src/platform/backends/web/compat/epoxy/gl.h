// The renderer includes its desktop GL loader by this name. In the browser
// the context is WebGL 2, which is OpenGL ES 3.0: the same entry points come
// from the ES 3 headers, and the shader version line follows the answer below.
#pragma once

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }

// ES has only the float form of the depth range.
inline void glDepthRange(double nearValue, double farValue) { glDepthRangef(GLfloat(nearValue), GLfloat(farValue)); }
