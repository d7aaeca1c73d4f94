// FlareManager: the engine-wide slots of the lens flares of lights and LensFlare
// components, and the fade value of every slot per camera that renders flares (a camera
// with a FlareLayer). Each frame a camera's draw tests every flare against the screen and,
// when the physics module is there, against the scene on jobs, fades it towards the
// result and draws the visible elements with the built-in lens flare shader, grouped by
// texture. Main thread only; the jobs write only their own fade values and vertices.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/lighting/Flare.h"

class Camera;
class IRaycast;
class Material;
class ShaderPassState;

struct FlareSlot
{
    ColorRGBA color{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f position; // the direction for a directional slot
    int32_t flareID = 0;
    uint32_t layerMask = 0xFFFFFFFFu;
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

constexpr int kFlareSlotsPerVisibilityJob = 10;
constexpr int kFlareElementsPerBlock = 64;
constexpr uint32_t kFlareVertexStride = 24;   // position (3 floats), colour (4 bytes), uv (2 floats)
constexpr uint32_t kFlareVertexChannels = 13; // position, colour, texture coordinate 0
constexpr int kFlareMaterialHideFlags = 61;

struct FlareVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == kFlareVertexStride, "flare vertices are 24 bytes");

// One element as a geometry job draws it.
struct FlareDrawElement
{
    FlareElement element;
    float brightness;
    ColorRGBA slotColor;
    int32_t layout;
    Vector3f cameraSpacePosition;
    float halfTexelX, halfTexelY;
};

// One geometry job's share: up to 64 elements with the camera-to-world matrix.
struct FlareBlock : GeometryJobData
{
    FlareDrawElement elements[kFlareElementsPerBlock];
    int32_t count = 0;
    Matrix4x4f cameraToWorld;
    bool linearColorSpace = false;
};

class FlareManager
{
public:
    typedef std::map<int32_t, dynamic_array<float>, std::less<int32_t>,
                     LabelledStlAllocator<std::pair<const int32_t, dynamic_array<float>>, kMemLabelRenderer>>
        FadeMap;

    int32_t AddFlare();
    void UpdateFlare(int32_t slot, const Flare* flare, const Vector3f& positionOrDirection, bool directional,
                     const ColorRGBA& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    void DeleteFlare(int32_t slot);

    // The camera's fades become one 0 per slot; RemoveCamera drops them.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void RemoveCameraID(int32_t cameraID);

    // Visibility and fading of the render manager's current camera.
    void Update();
    // Draws the current camera's flares (nothing without a lens flare material or fades).
    void RenderFlares(const Matrix4x4f& worldToCamera, ShaderPassState& passState);

    const dynamic_array<FlareSlot>& GetSlots() const { return m_Slots; }
    // The camera's fade values, null when it renders no flares.
    const dynamic_array<float>* GetFades(const Camera& camera) const;
    const FadeMap& GetFadeMap() const { return m_Fades; }

    // The drawn flares in block order: the texture and the element count of each.
    struct DrawnFlare
    {
        int32_t textureID;
        int32_t elementCount;
    };
    // The blocks of at most 64 elements the flares of fade above 0 whose asset and texture
    // resolve make under the world-to-camera matrix. A flare's elements share a block; one
    // of more than 64 elements takes as many blocks as it needs.
    void GatherBlocks(const dynamic_array<float>& fades, const Matrix4x4f& worldToCamera, float nearClip,
                      bool linearColorSpace, dynamic_array<FlareBlock>& blocks, dynamic_array<DrawnFlare>& drawn) const;

    // The visibility jobs for the camera's fades (nothing without them): each slot fades by
    // its fade speed times the delta; raycasts go to the interface when there is one.
    void UpdateFades(Camera& camera, float deltaTime, IRaycast* raycast);

private:
    dynamic_array<FlareSlot> m_Slots{kMemLabelRenderer};
    FadeMap m_Fades;
};

// Created on first use; destroyed at shut-down.
FlareManager& GetFlareManager();
FlareManager* GetFlareManagerPtr();
void DestroyFlareManager();

// Moves a fade value one step towards the target: up by step, down by half a step, kept in
// [0, 1].
float StepFlareFade(float value, float target, float step);
// The geometry job: the four vertices of each element of a block, then frees the block
// (made with VorlaNew on the temporary job label).
void FlareGeometryJob(void* data);
// The four vertices of one element (camera-to-world matrix, linear colour space or not).
void WriteFlareElementVertices(const FlareDrawElement& element, const Matrix4x4f& cameraToWorld, bool linearColorSpace,
                               FlareVertex* out);
