// What a camera's cull tests against: the camera data, the cull planes in the form the
// box tests read, the layer mask and per-layer distances, the LOD selection, and the five
// renderer lists of the culling input. The camera fills it; the culling jobs only read it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"

struct SceneNode;
class Shader;
struct CullingParameters;

// The five renderer lists of a cull, in order.
enum CullingListIndex
{
    kCullListStatic = 0,
    kCullListDynamic,
    kCullListSceneIntermediate,
    kCullListCameraIntermediate,
    kCullListModule,
    kCullListCount
};

// Visible positions in one renderer list.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// One renderer list: nodes and their world boxes, count entries each.
struct CullingInputList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    int32_t count = 0;
};

struct LODParameters
{
    Vector3f cameraPosition;
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int32_t cameraPixelHeight = 0;
    bool isOrthographic = false;
};

// One LOD group manager's selection for this cull: per group, the mask of its active
// levels and its cross-fade value. A missing manager leaves its entry empty.
struct LODDataEntry
{
    const uint8_t* activeLODMasks = nullptr;
    const float* lodFades = nullptr;
    int32_t groupCount = 0;
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// Called by a culling job after its tests with the survivors of its range (positions in
// the list); returns how many of them it keeps at the front.
typedef int32_t (*CustomCullCallback)(void* userData, const CullingParameters& parameters, int32_t list,
                                      int32_t* indices, int32_t count);

constexpr int kMaxCullPlanes = 10;
// The plane order of ExtractProjectionPlanes.
constexpr int kCullPlaneNear = 4;
constexpr int kCullPlaneFar = 5;

// The planes in the form the culling jobs' box tests read (normals inwards, unit length).
void PrepareOptimizedPlanes(const Plane* planes, int count, Plane* out);

struct CullingParameters
{
    Matrix4x4f cullingMatrix;
    Vector3f position;
    Plane cullingPlanes[kMaxCullPlanes];
    Plane optimizedPlanes[kMaxCullPlanes];
    int32_t cullingPlaneCount = 0;
    bool isOrthographic = false;
    uint32_t cullingMask = 0xFFFFFFFFu;
    LODParameters lodParameters;
    int32_t layerCullMode = kLayerCullNone;
    float layerCullDistances[32] = {};
    // The normal of the plane across the camera's forward axis that the planar layer
    // distances are constants of.
    Vector3f layerCullNormal;

    CullingInputList input[kCullListCount];
    const LODDataEntry* lodData = nullptr;
    int32_t lodDataCount = 0;

    bool cullLights = false;
    bool cullShadowCasters = false;
    bool stereo = false;
    int32_t renderingPath = 0;
    int32_t cameraType = 1;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    void* occlusionUserData = nullptr;
    int32_t occlusionValue = 0;

    CustomCullCallback customCull = nullptr;
    void* customCullUserData = nullptr;

    // Flag, LOD parameters, layer mask and planes; the layer-distance mode becomes none.
    void Init(bool orthographic, const LODParameters& lod, uint32_t mask, const Plane* planes, int planeCount);
    // Copies up to kMaxCullPlanes planes and prepares them for the box tests.
    void SetCullPlanes(const Plane* planes, int planeCount);
};

// The node tests of a cull over positions [begin, end) of one list: layer bit in the mask,
// a renderer, not pending removal, a matching LOD level (mask 0 always matches), a box
// that passes the cull planes and the layer distance; then the custom callback. Writes
// the survivors to out in order and returns their number.
int32_t CullNodeList(const CullingParameters& parameters, int32_t list, int32_t begin, int32_t end, int32_t* out);
