// Turns the context's version, extensions and limits into the engine-wide capability
// record and its OpenGL ES block, and finds by trial which render-texture formats render.
#pragma once

#include <cstdint>

class GLESApi;
struct GraphicsCaps;
struct GraphicsCapsGLES;

// Fills both records; level is the requested level in and the effective level out.
void InitGraphicsCapsGLES(GLESApi& api, GraphicsCaps& caps, int& level);
// Fills the render-texture format table (after the translation table exists).
void InitRenderTextureFormatSupportGLES(GLESApi& api, GraphicsCaps& caps);
bool ProbeRenderTextureFormat(GLESApi& api, int renderTextureFormat);
bool HasTextureRG(const GLESApi& api, int level, bool forceClamped);

// The pure rules behind a few fields.
int ComputeGLContextLevel(int requested, int major, int minor);
float ComputeVideoMemoryMB(uint32_t physicalMemoryMB);
int ComputeActiveTier(int deviceGeneration);

// The process-wide OpenGL ES block (set first thing by InitGraphicsCapsGLES).
const GraphicsCapsGLES* GetGraphicsCapsGLES();
