// The records a particle geometry job works from: a copy of the renderer's drawing
// settings, the snapshot of camera and system values the vertex writers read, the job's own
// colour, size and frame arrays, and the job data the graphics device places in its chunk.
// A job never reads a component: everything it needs is copied here on the main thread.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

class Mesh;
class SharedMeshData;
class VertexDeclaration;
class ParticleArrays;
class ParticleSystem;
class ParticleSystemModule;

enum ParticleRenderMode : uint16_t
{
    kParticleBillboardView = 0,
    kParticleBillboardStretched = 1,
    kParticleBillboardHorizontal = 2,
    kParticleBillboardVertical = 3,
    kParticleMeshInstances = 4,
};

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

enum ParticleRenderAlignment : int32_t
{
    kParticleAlignToView = 0,
    kParticleAlignToWorld = 1,
    kParticleAlignToLocal = 2,
};

// Bytes of one billboard vertex (position, normal, colour, uv0, tangent: channel mask 143).
constexpr uint32_t kParticleBillboardStride = 52;
constexpr uint32_t kParticleBillboardChannels = 143;
// Particles of one quad index run (6 indices each, 16-bit indices of 4 vertices each).
constexpr uint32_t kParticleMaxQuadsPerRun = 16384;
constexpr int kParticleMaxMeshes = 4;
constexpr int kParticleMaxMeshChunks = 8;

// The renderer's fields one job needs.
struct ParticleRendererSettings
{
    uint16_t m_RenderMode = kParticleBillboardView;
    uint16_t m_SortMode = kParticleSortNone;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_RenderAlignment = kParticleAlignToView;
    Vector3f m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    float maxMeshExtent = 0.0f;
    Mesh* cachedMeshes[kParticleMaxMeshes] = {};
};

// One mesh of a mesh-particle layout: its texture-coordinate component counts (0 = absent),
// its triangle list and its shared data, held for the job.
struct MeshParticleSource
{
    uint8_t uvDimensions[4] = {};
    int32_t indexCount = 0;
    const uint16_t* indices = nullptr;
    SharedMeshData* sharedMeshData = nullptr;
};

// Mesh particles' layout in the chunk: the meshes used, the vertex layout and up to eight
// draw chunks of at most 65535 vertices (the particle, vertex and index totals at the end
// of each). Mesh count 0 for billboards.
struct MeshParticleLayout
{
    uint16_t meshCount = 0;
    uint16_t vertexStride = 0;
    uint16_t uvChannelCount = 0;
    uint16_t chunkCount = 0;
    uint32_t maxMeshVertices = 0;
    uint8_t normalTangentMask = 0; // 0, 2 (normals) or 130 (normals and tangents)
    uint32_t channelMask = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
    int32_t chunkEndParticle[kParticleMaxMeshChunks] = {};
    int32_t chunkEndVertex[kParticleMaxMeshChunks] = {};
    int32_t chunkEndIndex[kParticleMaxMeshChunks] = {};
    MeshParticleSource meshes[kParticleMaxMeshes];
    ChannelInfo channels[kShaderChannelCount] = {}; // offsets of the layout's channels
};

// What the vertex writers read: taken on the main thread (MakeParticleSnapshot), completed at
// the start of the job (PrepareParticleSnapshot).
struct ParticleRenderSettings
{
    Matrix4x4f viewMatrix;
    Matrix4x4f cameraToWorld;
    Matrix4x4f localToWorld;
    Matrix4x4f localToCamera;
    Matrix4x4f systemRotation;
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Bits 0-13 tiles x, 14-27 tiles y, 28-31 the texture-coordinate channels the sheet maps.
    uint32_t sheetAndFlags = 0;
    Vector4f depthRow = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float minSizeFactor = 0.0f;
    float maxSizeFactor = 0.0f;
    float minSizeConst = 0.0f;
    float maxSizeConst = 0.0f;
    float sheetFrameCount = 1.0f;
    float sheetTileWidth = 1.0f;
    float sheetTileHeight = 1.0f;
    Vector3f axisA = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axisB = Vector3f(0.0f, 0.0f, 0.0f);
    float cornerNormalFactor = 0.0f;
    Vector3f facingNormal = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f renderScale = Vector3f(1.0f, 1.0f, 1.0f);
    bool uniformRotation = false;
    bool localSpace = false;
};

// The job's per-particle render values, one block of memory (label 2): sizeY and sizeZ are
// sizeX unless the particles have 3D sizes; frames only with the texture-sheet module.
struct ParticleRenderArrays
{
    void* block = nullptr;
    ColorRGBA32* colors = nullptr;
    float* sizeX = nullptr;
    float* sizeY = nullptr;
    float* sizeZ = nullptr;
    float* frames = nullptr;

    void Allocate(uint64_t count, bool size3D, bool withFrames);
    void Free();
};

// One job: the device writes the four output words of the base when it places the job.
struct ParticleGeometryJobData : GeometryJobData
{
    ParticleRenderSettings settings;
    MeshParticleLayout meshLayout;
    ParticleRenderArrays arrays;
    ParticleRendererSettings renderer;
    ParticleArrays* particles = nullptr; // one reference held; null in the quad index job
    ParticleSystemModule* modules[8] = {};
    uint64_t particleCount = 0;
};

// The screen-size limits of a camera: orthographic views get constants, perspective views
// factors of the depth; limits that are not finite fall back to the widest bounds.
void ComputeParticleSizeLimits(ParticleRenderSettings& settings, const ParticleRendererSettings& renderer,
                               bool orthographic, float farPlaneWidth, float farPlane);
// Main thread: the system's matrices, scales and sheet tiles, and the camera's limits.
void MakeParticleSnapshot(ParticleRenderSettings& settings, ParticleSystem& system,
                          const ParticleRendererSettings& renderer, const Matrix4x4f& viewMatrix, bool orthographic,
                          float farPlaneWidth, float farPlane, const Vector3f& cameraVelocity);
// Job start: camera-space values, the render channels, sheet values, axes, normals and the
// uniform-rotation test.
void PrepareParticleSnapshot(ParticleGeometryJobData& job);
// Four vertices per particle for the billboard modes (nothing for other modes).
void GenerateParticleVertices(uint8_t* vertices, const ParticleGeometryJobData& job);
// The quad index list: 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3 for every quad.
void WriteParticleQuadIndices(uint16_t* indices, uint32_t indexCount);
// The geometry job function handed to the device (worker thread); frees the job data.
void ParticleSystemGeometryJob(void* data);
