#include "Runtime/particles/rendering/ParticleGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/rendering/ParticleMeshGeometry.h"
#include "Runtime/particles/rendering/ParticleSorting.h"

namespace {

const float kDegreesToRadians = 0.017453292f;
const float kQuarterTurn = 0.7853981f;
const uint32_t kTileMask = 0x3FFF;
const uint32_t kSheetChannelShift = 28;
const uint32_t kSheetChannelBits = 0xF0000000u;

struct BillboardVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(BillboardVertex) == kParticleBillboardStride, "the billboard vertex is 52 bytes");

// A 3x3 basis kept as its three columns.
struct Basis
{
    Vector3f x, y, z;
    Vector3f Apply(const Vector3f& v) const { return x * v.x + y * v.y + z * v.z; }
};

Basis RotationOf(const Matrix4x4f& m)
{
    return Basis{m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
}

Basis operator*(const Basis& a, const Basis& b)
{
    return Basis{a.Apply(b.x), a.Apply(b.y), a.Apply(b.z)};
}

Vector3f NormalizeOrZero(const Vector3f& v, float minimum)
{
    const float length = Magnitude(v);
    return length > minimum ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Ry · Rx · Rz of the angles (radians).
Basis EulerBasis(float rx, float ry, float rz)
{
    const float cx = std::cos(rx), sx = std::sin(rx);
    const float cy = std::cos(ry), sy = std::sin(ry);
    const float cz = std::cos(rz), sz = std::sin(rz);
    const Basis bx{Vector3f(1, 0, 0), Vector3f(0, cx, sx), Vector3f(0, -sx, cx)};
    const Basis by{Vector3f(cy, 0, -sy), Vector3f(0, 1, 0), Vector3f(sy, 0, cy)};
    const Basis bz{Vector3f(cz, sz, 0), Vector3f(-sz, cz, 0), Vector3f(0, 0, 1)};
    return by * bx * bz;
}

bool IsFinite(float value)
{
    return (std::bit_cast<uint32_t>(value) & 0x7F800000u) != 0x7F800000u;
}

struct SheetRect
{
    float uMin, vMin, uMax, vMax;
};

SheetRect FrameRect(const ParticleRenderSettings& s, uint32_t frame)
{
    const uint32_t tilesX = s.sheetAndFlags & kTileMask;
    const uint32_t column = tilesX != 0 ? frame % tilesX : frame;
    const uint32_t row = tilesX != 0 ? frame / tilesX : 0;
    SheetRect r;
    r.uMin = static_cast<float>(column) * s.sheetTileWidth;
    r.vMin = 1.0f - s.sheetTileHeight - static_cast<float>(row) * s.sheetTileHeight;
    r.uMax = r.uMin + s.sheetTileWidth;
    r.vMax = r.vMin + s.sheetTileHeight;
    return r;
}

// What every billboard mode computes per particle.
struct ParticleCommon
{
    Vector3f local; // position in simulation space
    Vector3f center;
    float sizeX, sizeY;
    float hx, hy;
    SheetRect current, next;
    float blend;
    ColorRGBA32 color;
    float rotation;
};

class BillboardWriter
{
public:
    BillboardWriter(const ParticleGeometryJobData& job) : m_Job(job), m_S(job.settings), m_R(job.renderer)
    {
        m_General = SqrMagnitude(m_R.m_Pivot) > 1e-5f || job.arrays.sizeY != job.arrays.sizeX;
        const Vector3f scale(m_S.renderScale.x, m_S.renderScale.z, m_S.renderScale.y);
        Basis align = RotationOf(m_S.cameraToWorld);
        if (m_R.m_RenderMode == kParticleBillboardView) {
            if (m_R.m_RenderAlignment == kParticleAlignToWorld)
                align = Basis{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
            else if (m_R.m_RenderAlignment == kParticleAlignToLocal)
                align = RotationOf(m_S.systemRotation);
        }
        m_Basis = Basis{align.x * scale.x, align.y * scale.y, align.z * scale.z};
        m_Sheet = (m_S.sheetAndFlags & kSheetChannelBits) != 0 && job.arrays.frames != nullptr;
    }

    void Common(uint64_t i, ParticleCommon& p) const
    {
        const ParticleArrays& a = *m_Job.particles;
        p.local = Vector3f(a.position[0][i], a.position[1][i], a.position[2][i]);
        p.center = m_S.localToWorld.MultiplyPoint3(p.local);
        const float d =
            m_S.depthRow.x * p.local.x + m_S.depthRow.y * p.local.y + m_S.depthRow.z * p.local.z + m_S.depthRow.w;
        p.sizeX = m_Job.arrays.sizeX[i];
        p.sizeY = m_Job.arrays.sizeY[i];
        const float s = p.sizeX > p.sizeY ? p.sizeX : p.sizeY;
        const float m = m_S.minSizeFactor * d + m_S.minSizeConst;
        float h = m >= 0.0f ? (m > s ? m : s) * 0.5f : 0.0f;
        const float maximum = m_S.maxSizeFactor * d + m_S.maxSizeConst;
        if (maximum >= 0.0f && maximum * 0.5f < h)
            h = maximum * 0.5f;
        const float k = s != 0.0f ? h / s : 0.0f;
        p.hx = p.sizeX * k;
        p.hy = p.sizeY * k;
        p.current = SheetRect{0.0f, 0.0f, 1.0f, 1.0f};
        p.next = p.current;
        p.blend = 0.0f;
        if (m_Sheet) {
            const float f = m_Job.arrays.frames[i] * m_S.sheetFrameCount;
            const uint32_t n = f > 0.0f ? static_cast<uint32_t>(f) : 0u;
            if ((m_S.sheetAndFlags & (1u << kSheetChannelShift)) != 0)
                p.current = FrameRect(m_S, n);
            if ((m_S.sheetAndFlags & (2u << kSheetChannelShift)) != 0)
                p.next = FrameRect(m_S, n + 1);
            p.blend = f - static_cast<float>(n);
        }
        p.color = m_Job.arrays.colors[i];
        p.rotation = a.rotation[2].size() > i ? a.rotation[2][i] : 0.0f;
    }

    // Writes the four corners (world positions) with the normals from the offsets of
    // corners 0 and 1.
    void Emit(BillboardVertex* v, const ParticleCommon& p, const Vector3f (&corner)[4], const Vector3f& o0,
              const Vector3f& o1) const
    {
        const Vector3f n0 = NormalizeOrZero(o0, 0.0f) * m_S.cornerNormalFactor;
        const Vector3f n1 = NormalizeOrZero(o1, 0.0f) * m_S.cornerNormalFactor;
        const Vector3f normals[4] = {m_S.facingNormal + n0, m_S.facingNormal + n1, m_S.facingNormal - n0,
                                     m_S.facingNormal - n1};
        const float u[4] = {p.current.uMin, p.current.uMax, p.current.uMax, p.current.uMin};
        const float w[4] = {p.current.vMax, p.current.vMax, p.current.vMin, p.current.vMin};
        const float nu[4] = {p.next.uMin, p.next.uMax, p.next.uMax, p.next.uMin};
        const float nv[4] = {p.next.vMax, p.next.vMax, p.next.vMin, p.next.vMin};
        for (int c = 0; c < 4; ++c) {
            BillboardVertex& out = v[c];
            out.position = corner[c];
            out.normal = normals[c];
            out.color = p.color;
            out.uv[0] = u[c];
            out.uv[1] = w[c];
            out.tangent[0] = nu[c];
            out.tangent[1] = nv[c];
            out.tangent[2] = p.blend;
            out.tangent[3] = p.rotation;
        }
    }

    // Equal sizes, no pivot, one rotation for all: the corner directions and normals are
    // the same for every particle, only the centre and the half extent change.
    bool CanWriteViewUniform() const { return !m_General && m_S.uniformRotation && !m_Job.particles->rotation3D; }

    void WriteViewUniform(BillboardVertex* v, uint64_t count) const
    {
        const ParticleArrays& a = *m_Job.particles;
        const float r = count > 0 && a.rotation[2].size() > 0 ? a.rotation[2][0] : 0.0f;
        const Basis q = QuadBasis(r);
        const Vector3f offsets[4] = {q.y - q.x, q.x + q.y, q.x - q.y, -q.x - q.y};
        Vector3f normals[4];
        for (int c = 0; c < 4; ++c)
            normals[c] = m_S.facingNormal + NormalizeOrZero(offsets[c], 0.0f) * m_S.cornerNormalFactor;
        const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        const float w[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        const float* px = a.position[0].data();
        const float* py = a.position[1].data();
        const float* pz = a.position[2].data();
        const float* sizes = m_Job.arrays.sizeX;
        const ColorRGBA32* colors = m_Job.arrays.colors;
        const Matrix4x4f& m = m_S.localToWorld;
        const Vector4f depth = m_S.depthRow;
        for (uint64_t i = 0; i < count; ++i, v += 4) {
            const Vector3f local(px[i], py[i], pz[i]);
            const Vector3f center = m_S.localSpace ? m.MultiplyPoint3(local) : local;
            const float d = depth.x * local.x + depth.y * local.y + depth.z * local.z + depth.w;
            const float size = sizes[i];
            const float lower = m_S.minSizeFactor * d + m_S.minSizeConst;
            float h = lower >= 0.0f ? (lower > size ? lower : size) * 0.5f : 0.0f;
            const float upper = m_S.maxSizeFactor * d + m_S.maxSizeConst;
            if (upper >= 0.0f && upper * 0.5f < h)
                h = upper * 0.5f;
            const bool flat = h == 0.0f;
            for (int c = 0; c < 4; ++c) {
                BillboardVertex& out = v[c];
                out.position = center + offsets[c] * h;
                out.normal = flat ? m_S.facingNormal : normals[c];
                out.color = colors[i];
                out.uv[0] = out.tangent[0] = u[c];
                out.uv[1] = out.tangent[1] = w[c];
                out.tangent[2] = 0.0f;
                out.tangent[3] = r;
            }
        }
    }

    void WriteView(BillboardVertex* v, uint64_t count) const
    {
        if (!m_Sheet && CanWriteViewUniform()) {
            WriteViewUniform(v, count);
            return;
        }
        const ParticleArrays& a = *m_Job.particles;
        const bool rotation3D = a.rotation3D && a.rotation[0].size() >= count && a.rotation[1].size() >= count;
        const Vector3f pivot = m_R.m_Pivot;
        Basis uniform = m_Basis;
        if (m_S.uniformRotation && count > 0) {
            if (rotation3D)
                uniform = m_Basis * EulerBasis(-a.rotation[0][0], -a.rotation[1][0], -a.rotation[2][0]);
            else
                uniform = QuadBasis(a.rotation[2].size() > 0 ? a.rotation[2][0] : 0.0f);
        }
        for (uint64_t i = 0; i < count; ++i, v += 4) {
            ParticleCommon p;
            Common(i, p);
            Basis q = uniform;
            if (!m_S.uniformRotation)
                q = rotation3D ? m_Basis * EulerBasis(-a.rotation[0][i], -a.rotation[1][i], -a.rotation[2][i])
                               : QuadBasis(p.rotation);
            const float left = pivot.x * p.sizeX - p.hx, right = pivot.x * p.sizeX + p.hx;
            const float top = pivot.y * p.sizeY + p.hy, bottom = pivot.y * p.sizeY - p.hy;
            const Vector3f depth = q.z * (pivot.z * p.sizeX);
            const Vector3f corner[4] = {
                p.center + q.x * left + q.y * top + depth, p.center + q.x * right + q.y * top + depth,
                p.center + q.x * right + q.y * bottom + depth, p.center + q.x * left + q.y * bottom + depth};
            Emit(v, p, corner, corner[0] - p.center, corner[1] - p.center);
        }
    }

    void WriteStretched(BillboardVertex* v, uint64_t count) const
    {
        const ParticleArrays& a = *m_Job.particles;
        const Basis localToCamera = RotationOf(m_S.localToCamera);
        const Vector3f pivot = m_R.m_Pivot;
        for (uint64_t i = 0; i < count; ++i, v += 4) {
            ParticleCommon p;
            Common(i, p);
            const Vector3f velocity(a.velocity[0][i] + a.animatedVelocity[0][i],
                                    a.velocity[1][i] + a.animatedVelocity[1][i],
                                    a.velocity[2][i] + a.animatedVelocity[2][i]);
            const Vector3f vc = localToCamera.Apply(velocity) - m_S.cameraVelocity * m_R.m_CameraVelocityScale;
            const float l2 = SqrMagnitude(vc);
            const float g = l2 <= 1e-5f ? 0.0f : 1.0f / std::sqrt(l2);
            Vector3f head = m_S.viewMatrix.MultiplyPoint3(p.center);
            const bool moved = m_General;
            if (moved)
                head += vc * (g * pivot.y * p.sizeY);
            const float stretch = m_R.m_VelocityScale + m_R.m_LengthScale * p.sizeY * g;
            Vector3f tail = head - vc * stretch;
            const float qx = head.z * tail.y - head.y * tail.z;
            const float qy = head.x * tail.z - head.z * tail.x;
            const float ql = std::sqrt(qx * qx + qy * qy);
            const Vector3f sideCamera =
                ql > 0.0f ? Vector3f(qx / ql * p.hx, qy / ql * p.hx, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
            if (moved) {
                head += sideCamera * (pivot.x * p.sizeX);
                tail += sideCamera * (pivot.x * p.sizeX);
            }
            const Vector3f side = m_Basis.Apply(sideCamera);
            const Vector3f headWorld = moved ? m_S.cameraToWorld.MultiplyPoint3(head) : p.center;
            const Vector3f tailWorld = m_S.cameraToWorld.MultiplyPoint3(tail);
            const Vector3f corner[4] = {headWorld + side, tailWorld + side, tailWorld - side, headWorld - side};
            Emit(v, p, corner, side, side);
        }
    }

    void WriteFlat(BillboardVertex* v, uint64_t count) const
    {
        const Vector3f pivot = m_R.m_Pivot;
        for (uint64_t i = 0; i < count; ++i, v += 4) {
            ParticleCommon p;
            Common(i, p);
            const float theta = p.rotation + kQuarterTurn;
            const float c = std::cos(theta), s = std::sin(theta);
            Vector3f corner[4];
            if (!m_General) {
                const float along = p.hy * c, across = p.hx * s;
                const Vector3f w1 = m_Basis.Apply(m_S.axisA * along + m_S.axisB * across);
                const Vector3f w2 = m_Basis.Apply(m_S.axisB * along - m_S.axisA * across);
                corner[0] = p.center + w1;
                corner[1] = p.center + w2;
                corner[2] = p.center - w1;
                corner[3] = p.center - w2;
            } else {
                const float left = pivot.x * p.sizeX - p.hx, right = pivot.x * p.sizeX + p.hx;
                const float top = pivot.y * p.sizeY + p.hy, bottom = pivot.y * p.sizeY - p.hy;
                const float xs[4] = {left, right, right, left};
                const float ys[4] = {top, top, bottom, bottom};
                for (int k = 0; k < 4; ++k)
                    corner[k] = p.center + m_Basis.Apply(m_S.axisA * (c * xs[k]) - m_S.axisB * (s * ys[k]) +
                                                         Vector3f(0.0f, 0.0f, pivot.z * p.sizeX));
            }
            Emit(v, p, corner, corner[0] - p.center, corner[1] - p.center);
        }
    }

private:
    // The quad's axes turned by −r in the basis.
    Basis QuadBasis(float r) const
    {
        const float c = std::cos(r), s = std::sin(r);
        return Basis{m_Basis.x * c - m_Basis.y * s, m_Basis.x * s + m_Basis.y * c, m_Basis.z};
    }

    const ParticleGeometryJobData& m_Job;
    const ParticleRenderSettings& m_S;
    const ParticleRendererSettings& m_R;
    Basis m_Basis;
    bool m_General;
    bool m_Sheet;
};

// The initial, rotation and rotation-by-speed modules leave every particle the rotation it
// has, and all particles share it.
bool HasUniformRotation(ParticleSystemModule* const* modules, const ParticleArrays& a, uint64_t count)
{
    const InitialModule* initial = static_cast<const InitialModule*>(modules[2]);
    const RotationModule* rotation = static_cast<const RotationModule*>(modules[3]);
    const RotationBySpeedModule* bySpeed = static_cast<const RotationBySpeedModule*>(modules[4]);
    if (initial != nullptr && initial->enabled) {
        bool constant = initial->startRotation.minMaxState == kMinMaxConstant;
        if (initial->rotation3D)
            constant = constant && initial->startRotationX.minMaxState == kMinMaxConstant &&
                       initial->startRotationY.minMaxState == kMinMaxConstant;
        if (!constant)
            return false;
    }
    if ((rotation != nullptr && rotation->enabled) || (bySpeed != nullptr && bySpeed->enabled))
        return false;
    if (count < 2)
        return true;
    const int first = a.rotation3D ? 0 : 2;
    for (int axis = first; axis < 3; ++axis) {
        const ParticleArrays::FloatChannel& channel = a.rotation[axis];
        if (channel.size() < count)
            return false;
        const uint32_t value = std::bit_cast<uint32_t>(channel[0]);
        for (uint64_t i = 1; i < count; ++i)
            if (std::bit_cast<uint32_t>(channel[i]) != value)
                return false;
    }
    return true;
}

} // namespace

void ParticleRenderArrays::Allocate(uint64_t count, bool size3D, bool withFrames)
{
    const uint64_t rounded = (count + 3) / 4 * 4;
    const int floatArrays = 1 + (size3D ? 2 : 0) + (withFrames ? 1 : 0);
    const size_t bytes = static_cast<size_t>(rounded) * (sizeof(ColorRGBA32) + sizeof(float) * floatArrays);
    block = VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, bytes > 0 ? bytes : 16, 16);
    uint8_t* cursor = static_cast<uint8_t*>(block);
    colors = reinterpret_cast<ColorRGBA32*>(cursor);
    cursor += rounded * sizeof(ColorRGBA32);
    sizeX = reinterpret_cast<float*>(cursor);
    cursor += rounded * sizeof(float);
    sizeY = sizeZ = sizeX;
    if (size3D) {
        sizeY = reinterpret_cast<float*>(cursor);
        cursor += rounded * sizeof(float);
        sizeZ = reinterpret_cast<float*>(cursor);
        cursor += rounded * sizeof(float);
    }
    frames = withFrames ? reinterpret_cast<float*>(cursor) : nullptr;
}

void ParticleRenderArrays::Free()
{
    if (block != nullptr)
        VORLA_FREE(kMemLabelTempJobAlloc, block);
    *this = ParticleRenderArrays();
}

void ComputeParticleSizeLimits(ParticleRenderSettings& s, const ParticleRendererSettings& r, bool orthographic,
                               float farPlaneWidth, float farPlane)
{
    if (orthographic) {
        s.minSizeConst = r.m_MinParticleSize * farPlaneWidth;
        s.maxSizeConst = r.m_MaxParticleSize * farPlaneWidth;
        s.minSizeFactor = s.maxSizeFactor = 0.0f;
    } else {
        s.minSizeFactor = r.m_MinParticleSize * -farPlaneWidth / farPlane;
        s.maxSizeFactor = r.m_MaxParticleSize * -farPlaneWidth / farPlane;
        s.minSizeConst = s.maxSizeConst = 0.0f;
    }
    const float kNoMinimum = std::bit_cast<float>(0x7F7FFFFFu);
    const float kNoMaximum = std::bit_cast<float>(0x00800000u);
    if (!IsFinite(s.minSizeFactor))
        s.minSizeFactor = kNoMinimum;
    if (!IsFinite(s.minSizeConst))
        s.minSizeConst = kNoMinimum;
    if (!IsFinite(s.maxSizeFactor))
        s.maxSizeFactor = kNoMaximum;
    if (!IsFinite(s.maxSizeConst))
        s.maxSizeConst = kNoMaximum;
}

void MakeParticleSnapshot(ParticleRenderSettings& s, ParticleSystem& system, const ParticleRendererSettings& r,
                          const Matrix4x4f& viewMatrix, bool orthographic, float farPlaneWidth, float farPlane,
                          const Vector3f& cameraVelocity)
{
    if (r.m_RenderMode == kParticleMeshInstances && !system.GetParticles().axisOfRotationPresent)
        system.GetParticles().EnableAxisOfRotation();
    system.UpdateTransform();
    const ParticleRuntimeState& state = system.GetState();
    s.localToWorld = s.localSpace ? state.localToWorld : Matrix4x4f();
    s.systemRotation = Matrix4x4f();
    if (Transform* transform = system.GetTransformPtr())
        s.systemRotation.SetTranslationRotation(Vector3f(0.0f, 0.0f, 0.0f), transform->GetRotation());
    Matrix4x4f localToCamera = viewMatrix;
    localToCamera *= s.localToWorld;
    s.depthRow =
        Vector4f(localToCamera.Get(2, 0), localToCamera.Get(2, 1), localToCamera.Get(2, 2), localToCamera.Get(2, 3));
    ComputeParticleSizeLimits(s, r, orthographic, farPlaneWidth, farPlane);
    s.viewMatrix = viewMatrix;
    s.cameraVelocity = cameraVelocity;
    s.renderScale = state.renderScale;
    int32_t tilesX = 1, tilesY = 1;
    system.GetTextureSheetTiles(tilesX, tilesY);
    s.sheetAndFlags = (s.sheetAndFlags & kSheetChannelBits) | (static_cast<uint32_t>(tilesX) & kTileMask) |
                      ((static_cast<uint32_t>(tilesY) & kTileMask) << 14);
}

void PrepareParticleSnapshot(ParticleGeometryJobData& job)
{
    ParticleRenderSettings& s = job.settings;
    const ParticleRendererSettings& r = job.renderer;
    s.localToCamera = s.viewMatrix;
    s.localToCamera *= s.localToWorld;
    if (!s.viewMatrix.InvertAffineMatrix3D(s.cameraToWorld))
        s.cameraToWorld.SetIdentity();
    const Basis view = RotationOf(s.viewMatrix);
    s.cameraVelocity = view.Apply(s.cameraVelocity);
    if (r.m_SortMode != kParticleSortNone) {
        Matrix4x4f cameraToLocal;
        if (!s.localToCamera.InvertAffineMatrix3D(cameraToLocal))
            cameraToLocal.SetIdentity();
        SortParticles(s.localToCamera, cameraToLocal, *job.particles, r.m_SortMode);
    }
    ParticleSystem::PrepareRenderChannels(job.modules, *job.particles, job.arrays, job.particleCount);

    const uint32_t tilesX = s.sheetAndFlags & kTileMask;
    const uint32_t tilesY = (s.sheetAndFlags >> 14) & kTileMask;
    s.sheetFrameCount = static_cast<float>(tilesX * tilesY);
    s.sheetTileWidth = tilesX != 0 ? 1.0f / static_cast<float>(tilesX) : 1.0f;
    s.sheetTileHeight = tilesY != 0 ? 1.0f / static_cast<float>(tilesY) : 1.0f;
    const UVModule* uv = static_cast<const UVModule*>(job.modules[7]);
    s.sheetAndFlags &= ~kSheetChannelBits;
    if (job.arrays.frames != nullptr && uv != nullptr)
        s.sheetAndFlags |= (static_cast<uint32_t>(uv->uvChannelMask) & 0xFu) << kSheetChannelShift;

    Vector3f a(-1.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 1.0f);
    if (r.m_RenderMode == kParticleBillboardVertical) {
        b = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f forward = view.Apply(Vector3f(0.0f, 0.0f, 1.0f));
        a = NormalizeOrZero(Vector3f(forward.z, 0.0f, -forward.x), 1e-5f);
    }
    s.axisA = view.Apply(a);
    s.axisB = view.Apply(b);

    const float angle = r.m_NormalDirection * 90.0f * kDegreesToRadians;
    Vector3f n(0.0f, 0.0f, 1.0f);
    if (r.m_RenderMode == kParticleBillboardHorizontal || r.m_RenderMode == kParticleBillboardVertical)
        n = view.Apply(NormalizeOrZero(Cross(s.axisA, s.axisB), 1e-5f));
    s.facingNormal = RotationOf(s.cameraToWorld).Apply(n * std::sin(angle));
    s.cornerNormalFactor = std::cos(angle) * (r.m_RenderMode == kParticleBillboardView ? 0.70710677f : 1.0f);
    s.uniformRotation = HasUniformRotation(job.modules, *job.particles, job.particleCount);
}

void GenerateParticleVertices(uint8_t* vertices, const ParticleGeometryJobData& job)
{
    BillboardVertex* v = reinterpret_cast<BillboardVertex*>(vertices);
    const BillboardWriter writer(job);
    switch (job.renderer.m_RenderMode) {
    case kParticleBillboardView:
        writer.WriteView(v, job.particleCount);
        break;
    case kParticleBillboardStretched:
        writer.WriteStretched(v, job.particleCount);
        break;
    case kParticleBillboardHorizontal:
    case kParticleBillboardVertical:
        writer.WriteFlat(v, job.particleCount);
        break;
    default:
        break; // mesh particles have their own writer; other modes draw nothing
    }
}

void WriteParticleQuadIndices(uint16_t* indices, uint32_t indexCount)
{
    for (uint32_t q = 0; q < indexCount / 6; ++q) {
        const uint16_t base = static_cast<uint16_t>(4 * q);
        uint16_t* out = indices + 6 * q;
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = base;
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 3);
    }
}

void ParticleSystemGeometryJob(void* data)
{
    ParticleGeometryJobData* job = static_cast<ParticleGeometryJobData*>(static_cast<GeometryJobData*>(data));
    const MeshParticleLayout& mesh = job->meshLayout;
    if (mesh.meshCount > 0) {
        // The mesh writer needs the whole share the layout asked for.
        const int last = mesh.chunkCount - 1;
        if (job->vertexData != nullptr && job->indexData != nullptr && job->particles != nullptr && last >= 0 &&
            job->vertexCount >= static_cast<uint32_t>(mesh.chunkEndVertex[last]) &&
            job->indexCount >= static_cast<uint32_t>(mesh.chunkEndIndex[last])) {
            job->particleCount = std::min(job->particleCount, job->particles->GetParticleCount());
            PrepareParticleSnapshot(*job);
            WriteMeshParticles(static_cast<uint8_t*>(job->vertexData), job->indexData, *job);
        }
        ReleaseMeshParticleLayout(job->meshLayout);
    } else if (job->vertexData != nullptr && job->particles != nullptr) {
        // The device may have granted fewer vertices than asked for, and a system cleared
        // since scheduling holds fewer particles.
        const uint64_t fit = job->vertexCount / 4;
        const uint64_t held = job->particles->GetParticleCount();
        job->particleCount = std::min(job->particleCount, std::min(fit, held));
        PrepareParticleSnapshot(*job);
        GenerateParticleVertices(static_cast<uint8_t*>(job->vertexData), *job);
    } else if (job->vertexData == nullptr && job->indexData != nullptr) {
        WriteParticleQuadIndices(job->indexData, job->indexCount);
    }
    if (job->particles != nullptr)
        job->particles->Release();
    job->arrays.Free();
    job->~ParticleGeometryJobData();
    VORLA_FREE(kMemLabelTempJobAlloc, job);
}
