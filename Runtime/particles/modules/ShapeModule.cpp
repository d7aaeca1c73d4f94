#include "Runtime/particles/modules/ShapeModule.h"

#include <cmath>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/MeshShape.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/particles/modules/StoredReference.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

const float kTwoPi = 6.2831855f;

const char kMeshReference[] = "PPtr<Mesh>";
const char kMeshRendererReference[] = "PPtr<MeshRenderer>";
const char kSkinnedMeshRendererReference[] = "PPtr<SkinnedMeshRenderer>";

Vector3f Normalize3(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// (cos phi, sin phi) normalized, (0, 0) when degenerate.
void UnitCircle(float phi, float& x, float& y)
{
    x = std::cos(phi);
    y = std::sin(phi);
    const float length = std::sqrt(x * x + y * y);
    if (length > 1e-5f) {
        x /= length;
        y /= length;
    } else {
        x = y = 0.0f;
    }
}

// A point of the sphere of radius r (z = 1 - 2 u1, phi = 2 pi (1 - u2)).
Vector3f SpherePoint(XorshiftRandom& random, float r)
{
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float phi = kTwoPi * (1.0f - random.GetFloat());
    const float ring = std::sqrt(std::fmax(1.0f - z * z, 0.0f));
    return Vector3f(r * ring * std::cos(phi), r * ring * std::sin(phi), r * z);
}

} // namespace

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kShapeConeBase), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f),
      boxY(1.0f), boxZ(1.0f), arc(360.0f), placementMode(0), m_Mesh(0), m_MeshRenderer(0), m_SkinnedMeshRenderer(0),
      m_MeshMaterialIndex(0), m_MeshNormalOffset(0.0f), m_UseMeshMaterialIndex(false), m_UseMeshColors(true),
      randomDirection(false), m_MeshState(new MeshShapeState())
{
}

ShapeModule::ShapeModule(const ShapeModule& other)
    : ParticleSystemModule(other.enabled), random(other.random), m_MeshState(new MeshShapeState())
{
    *this = other;
}

ShapeModule::~ShapeModule()
{
    ReleaseMeshData();
    UnlinkMesh();
    delete m_MeshState;
}

ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    boxX = other.boxX;
    boxY = other.boxY;
    boxZ = other.boxZ;
    arc = other.arc;
    placementMode = other.placementMode;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    randomDirection = other.randomDirection;
    // The references may have changed: the mesh resolves again when next needed.
    ReleaseMeshData();
    UnlinkMesh();
    m_MeshState->mesh = nullptr;
    return *this;
}

void ShapeModule::ApplyToParticle(const Matrix4x4f& emitter, const Vector3f& shapeScale, ParticleArrays& particles,
                                  uint64_t i, Vector3f p, Vector3f d, XorshiftRandom& random, bool useRandomDirection,
                                  bool setAxis)
{
    if (useRandomDirection)
        d = SpherePoint(random, 1.0f);
    d = Normalize3(d);
    p = Vector3f(p.x * shapeScale.x, p.y * shapeScale.y, p.z * shapeScale.z);
    const Vector3f offset = emitter.MultiplyVector3(p);
    const Vector3f velocity(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
    const Vector3f turned = emitter.MultiplyVector3(d * Magnitude(velocity));
    for (int axis = 0; axis < 3; ++axis) {
        particles.position[axis][i] += offset[axis];
        particles.velocity[axis][i] = turned[axis];
    }
    if (particles.axisOfRotationPresent && setAxis) {
        Vector3f a(-d.y, d.x, 0.0f);
        if (SqrMagnitude(a) <= 0.01f)
            a = Vector3f(-offset.y, offset.x, 0.0f);
        a = SqrMagnitude(a) <= 0.01f ? Vector3f(0.0f, 1.0f, 0.0f) : a / Magnitude(a);
        for (int axis = 0; axis < 3; ++axis)
            particles.axisOfRotation[axis][i] = a[axis];
    }
}

void ShapeModule::Start(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                        ParticleArrays& particles, const Matrix4x4f& emitter, uint64_t first, bool setAxis)
{
    (void)settings;
    if (IsMeshType()) {
        StartOnMesh(state, particles, emitter, first, setAxis);
        return;
    }
    const float r = radius;
    const float alpha = angle / 360.0f * kTwoPi;
    const float sinAlpha = std::sin(alpha), cosAlpha = std::cos(alpha);
    const float arcRad = arc / 360.0f * kTwoPi;
    const uint64_t count = particles.GetParticleCount();
    for (uint64_t i = first; i < count; ++i) {
        Vector3f p(0.0f, 0.0f, 0.0f), d(0.0f, 0.0f, 1.0f);
        bool general = randomDirection;
        switch (type) {
        case kShapeSphereVolume:
        case kShapeHemisphereVolume: {
            const float z = 1.0f - 2.0f * random.GetFloat();
            const float phi = kTwoPi * (1.0f - random.GetFloat());
            const float rho = std::pow(random.GetFloat(), 0.33333334f);
            const float ring = std::sqrt(std::fmax(1.0f - z * z, 0.0f));
            p = r * rho * Vector3f(ring * std::cos(phi), ring * std::sin(phi), z);
            if (type == kShapeHemisphereVolume)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeSphereSurface:
        case kShapeHemisphereSurface:
            p = SpherePoint(random, r);
            if (type == kShapeHemisphereSurface)
                p.z = std::fabs(p.z);
            d = p;
            break;
        case kShapeConeBase: {
            const float phi = kTwoPi * (1.0f - random.GetFloat());
            const float rho = std::sqrt(1.0f - random.GetFloat());
            p = Vector3f(r * rho * std::cos(phi), r * rho * std::sin(phi), 0.0f);
            if (randomDirection) {
                const float phi2 = kTwoPi * (1.0f - random.GetFloat());
                const float rho2 = std::sqrt(1.0f - random.GetFloat());
                d = Vector3f(sinAlpha * rho2 * std::cos(phi2), sinAlpha * rho2 * std::sin(phi2), cosAlpha);
            } else {
                d = Vector3f(sinAlpha * rho * std::cos(phi), sinAlpha * rho * std::sin(phi), cosAlpha);
            }
            general = false;
            break;
        }
        case kShapeBoxVolume:
            p.x = boxX * 0.5f * (1.0f - 2.0f * random.GetFloat());
            p.y = boxY * 0.5f * (1.0f - 2.0f * random.GetFloat());
            p.z = boxZ * 0.5f * (1.0f - 2.0f * random.GetFloat());
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        case kShapeConeBaseEdge: {
            float cx, cy;
            UnitCircle(kTwoPi * (1.0f - random.GetFloat()), cx, cy);
            p = Vector3f(r * cx, r * cy, 0.0f);
            if (randomDirection) {
                const float phi2 = kTwoPi * (1.0f - random.GetFloat());
                const float rho2 = std::sqrt(1.0f - random.GetFloat());
                d = Vector3f(sinAlpha * rho2 * std::cos(phi2), sinAlpha * rho2 * std::sin(phi2), cosAlpha);
            } else {
                d = Vector3f(sinAlpha * cx, sinAlpha * cy, cosAlpha);
            }
            general = false;
            break;
        }
        case kShapeConeVolume: {
            const float phi = kTwoPi * (1.0f - random.GetFloat());
            const float rho = std::sqrt(1.0f - random.GetFloat());
            d = Vector3f(sinAlpha * rho * std::cos(phi), sinAlpha * rho * std::sin(phi), cosAlpha);
            p = Vector3f(r * rho * std::cos(phi), r * rho * std::sin(phi), 0.0f) +
                Normalize3(d) * (length * random.GetFloat());
            break;
        }
        case kShapeConeSurface: {
            float cx, cy;
            UnitCircle(kTwoPi * (1.0f - random.GetFloat()), cx, cy);
            d = Vector3f(sinAlpha * cx, sinAlpha * cy, cosAlpha);
            p = Vector3f(r * cx, r * cy, 0.0f) + Normalize3(d) * (length * random.GetFloat());
            break;
        }
        case kShapeCircle: {
            const float theta = arcRad * (1.0f - random.GetFloat());
            const float u = random.GetFloat();
            const float ring = r * (1.0f - u) + 0.00001f * u;
            p = d = Vector3f(ring * std::cos(theta), ring * std::sin(theta), 0.0f);
            break;
        }
        case kShapeCircleEdge: {
            const float theta = arcRad * (1.0f - random.GetFloat());
            p = d = r * Vector3f(std::cos(theta), std::sin(theta), 0.0f);
            break;
        }
        case kShapeLine:
            p = Vector3f(r * (1.0f - 2.0f * random.GetFloat()), 0.0f, 0.0f);
            d = Vector3f(0.0f, 1.0f, 0.0f);
            break;
        default:
            continue; // unknown types (unchecked data) leave the particle as it is
        }
        ApplyToParticle(emitter, state.shapeScale, particles, i, p, d, random, general, setAxis);
    }
}

void ShapeModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Vector3f& scale, float dmin,
                                            float dmax) const
{
    const float r = radius;
    const float alpha = angle / 360.0f * kTwoPi;
    const float sinAlpha = std::sin(alpha);
    switch (type) {
    case kShapeSphereVolume:
    case kShapeSphereSurface:
        minimum = Vector3f(-r, -r, -r);
        maximum = Vector3f(r, r, r);
        break;
    case kShapeHemisphereVolume:
    case kShapeHemisphereSurface:
        minimum = Vector3f(-r, -r, 0.0f);
        maximum = Vector3f(r, r, r);
        break;
    case kShapeConeBase:
    case kShapeConeBaseEdge:
        minimum = Vector3f(-r, -r, 0.0f);
        maximum = Vector3f(r, r, 0.0f);
        break;
    case kShapeBoxVolume:
        minimum = Vector3f(-boxX * 0.5f, -boxY * 0.5f, -boxZ * 0.5f);
        maximum = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        break;
    case kShapeConeVolume:
    case kShapeConeSurface: {
        const float l = r + length * sinAlpha;
        minimum = Vector3f(-l, -l, 0.0f);
        maximum = Vector3f(l, l, length * std::cos(alpha));
        break;
    }
    case kShapeCircle:
    case kShapeCircleEdge:
        minimum = Vector3f(-r, -r, -0.1f);
        maximum = Vector3f(r, r, 0.1f);
        break;
    case kShapeLine:
        minimum = Vector3f(-r, -0.1f, -0.1f);
        maximum = Vector3f(r, 0.1f, 0.1f);
        break;
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
        // The resolved mesh's bounds (a zero box without one).
        minimum = m_MeshState->boundsCentre - m_MeshState->boundsExtents;
        maximum = m_MeshState->boundsCentre + m_MeshState->boundsExtents;
        break;
    default:
        minimum = maximum = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    }
    minimum = Vector3f(minimum.x * scale.x, minimum.y * scale.y, minimum.z * scale.z);
    maximum = Vector3f(maximum.x * scale.x, maximum.y * scale.y, maximum.z * scale.z);

    Vector3f dMin(-1.0f, -1.0f, -1.0f), dMax(1.0f, 1.0f, 1.0f);
    const bool cone = type == kShapeConeBase || type == kShapeConeBaseEdge;
    if (randomDirection) {
        if (cone) {
            dMin = Vector3f(-sinAlpha, -sinAlpha, 0.0f);
            dMax = Vector3f(sinAlpha, sinAlpha, 1.0f);
        } else {
            dmin = std::fabs(dmin);
            dmax = std::fabs(dmax);
        }
    } else {
        switch (type) {
        case kShapeHemisphereVolume:
        case kShapeHemisphereSurface:
            dMin.z = 0.0f;
            break;
        case kShapeConeBase:
        case kShapeConeBaseEdge:
        case kShapeConeVolume:
        case kShapeConeSurface:
            dMin = Vector3f(-sinAlpha, -sinAlpha, 0.0f);
            dMax = Vector3f(sinAlpha, sinAlpha, 1.0f);
            break;
        case kShapeBoxVolume:
            dMin = Vector3f(0.0f, 0.0f, 0.0f);
            dMax = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        case kShapeLine:
            dMin = Vector3f(0.0f, 0.0f, 0.0f);
            dMax = Vector3f(0.0f, 1.0f, 0.0f);
            break;
        default:
            break;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = std::fmin(minimum[axis], minimum[axis] + dMin[axis] * dmax);
        maximum[axis] = std::fmax(maximum[axis], maximum[axis] + dMax[axis] * dmax);
        minimum[axis] = std::fmin(minimum[axis], std::fmin(dMin[axis] * dmin, dMax[axis] * dmin));
        maximum[axis] = std::fmax(maximum[axis], std::fmax(dMin[axis] * dmin, dMax[axis] * dmin));
    }
}

void ShapeModule::CheckConsistency()
{
    type = type < 0 ? 0 : (type > kShapeSkinnedMeshRenderer ? kShapeSkinnedMeshRenderer : type);
    placementMode = placementMode < 0 ? 0 : (placementMode > 2 ? 2 : placementMode);
    angle = ClampFloat(angle, 0.0f, 90.0f);
    radius = radius > 0.01f ? radius : 0.01f;
    length = length > 0.0f ? length : 0.0f;
    boxX = boxX > 0.0f ? boxX : 0.0f;
    boxY = boxY > 0.0f ? boxY : 0.0f;
    boxZ = boxZ > 0.0f ? boxZ : 0.0f;
    arc = ClampFloat(arc, 0.0f, 360.0f);
    if (m_MeshState->mesh != nullptr) {
        const int32_t last = static_cast<int32_t>(m_MeshState->mesh->GetSubMeshCount()) - 1;
        m_MeshMaterialIndex = m_MeshMaterialIndex > last ? last : m_MeshMaterialIndex;
        m_MeshMaterialIndex = m_MeshMaterialIndex < 0 ? 0 : m_MeshMaterialIndex;
    }
}

template <class TransferFunction> void ShapeModule::TransferFields(TransferFunction& transfer)
{
    StoredReference<kMeshReference> mesh{m_Mesh};
    StoredReference<kMeshRendererReference> meshRenderer{m_MeshRenderer};
    StoredReference<kSkinnedMeshRendererReference> skinnedMeshRenderer{m_SkinnedMeshRenderer};
    if constexpr (TransferFunction::IsRemapping()) {
        mesh.Transfer(transfer);
        meshRenderer.Transfer(transfer);
        skinnedMeshRenderer.Transfer(transfer);
        return;
    }
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(arc, "arc");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(mesh, "m_Mesh");
    transfer.Transfer(meshRenderer, "m_MeshRenderer");
    transfer.Transfer(skinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1) && !transfer.IsVersionAtMost(0) && type == kShapeConeBase)
            randomDirection = true;
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ShapeModule)
