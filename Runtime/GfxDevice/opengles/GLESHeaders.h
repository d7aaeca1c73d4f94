// GL types, enums and entry-point types for the OpenGL ES layer: the desktop core profile
// header (a superset of OpenGL ES 3.2) with the ES extension header beside it.
#pragma once

#include <GL/glcorearb.h>
#include <GLES2/gl2platform.h>
#ifndef GL_APIENTRYP
#define GL_APIENTRYP GL_APIENTRY*
#endif
#include <GLES2/gl2ext.h>

// Legacy formats still met in platform-created surfaces.
#ifndef GL_ALPHA8
#define GL_ALPHA8 0x803C
#endif
#ifndef GL_ALPHA16
#define GL_ALPHA16 0x803E
#endif

// Default-framebuffer channel sizes (queried on OpenGL ES contexts).
#ifndef GL_RED_BITS
#define GL_RED_BITS 0x0D52
#define GL_GREEN_BITS 0x0D53
#define GL_BLUE_BITS 0x0D54
#endif

// ES 2.0 and extension values the desktop header lacks.
#ifndef GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS
#define GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS 0x8CD9
#endif
#ifndef GL_FRAMEBUFFER_INCOMPLETE_FORMATS
#define GL_FRAMEBUFFER_INCOMPLETE_FORMATS 0x8CDA
#endif
#ifndef GL_SCALED_RESOLVE_NICEST_EXT
#define GL_SCALED_RESOLVE_NICEST_EXT 0x90BB
#endif

typedef uint32_t GLESName;
const GLESName kGLInvalidName = 0xFFFFFFFFu;
