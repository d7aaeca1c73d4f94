// The Metal display surface: a drawable layer whose next drawable is the screen buffer of
// each frame, an engine-resolution target (optionally multisampled) copied onto the
// drawable with the final blit, a shared depth and stencil texture, and the engine render
// surfaces over them.
#pragma once

#include <cstdint>

#include "Classes/Vorla/DisplayManager.h"

class CAMetalLayer;
class CAMetalDrawable;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;

// Each object pointer holds one reference of its own.
struct VorlaDisplaySurfaceMTL : VorlaDisplaySurfaceBase
{
    CAMetalLayer* layer;
    MTLDevice* device;
    MTLCommandQueue* commandQueue;
    CAMetalDrawable* drawable;   // the frame's; null outside a frame
    MTLTexture* systemColorRB;   // the drawable's texture; null outside a frame
    MTLTexture* targetColorRT;   // "targetColorRT"
    MTLTexture* targetAAColorRT; // "targetAAColorRT"
    MTLTexture* depthRB;         // pixel format 252
    MTLTexture* stencilRB;       // pixel format 253
    uint32_t colorFormat;        // 81 with srgb, else 80
    uint32_t depthFormat;
};

// Makes the surface's layer (of the view), device and command queue.
void InitRenderingMTL(VorlaDisplaySurfaceMTL* surface);
void CreateSystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(VorlaDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(VorlaDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(VorlaDisplaySurfaceMTL* surface);
void CreateEngineRenderBuffersMTL(VorlaDisplaySurfaceMTL* surface);
void DestroyEngineRenderBuffersMTL(VorlaDisplaySurfaceMTL* surface);
// At the device's begin of frame: the next drawable and the surfaces over it.
void StartFrameRenderingMTL(VorlaDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(VorlaDisplaySurfaceMTL* surface);
// Copies a target onto the drawable (the final blit) and tells the render delegate.
void PreparePresentMTL(VorlaDisplaySurfaceMTL* surface);
// Schedules the drawable's presentation on the device's current command buffer.
void PresentMTL(VorlaDisplaySurfaceMTL* surface);
// Releases every object of the surface (not the record).
void ReleaseSurfaceMTL(VorlaDisplaySurfaceMTL* surface);

// The device's display hooks over the display manager (installed while the shell runs on
// Metal).
void InstallMetalDisplayHooks();
void RemoveMetalDisplayHooks();
