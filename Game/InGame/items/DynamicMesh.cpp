#include "Game/InGame/items/DynamicMesh.h"

#include <algorithm>

#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

constexpr float kDefaultSplitAngle = 10.0f;

// The unit vector of d, or fallback when d has no length (two curve samples that coincide).
Vector3 RibbonUnit(Vector3 d, Vector3 fallback)
{
    const float length = Vector3::Magnitude(d);
    return length > Vector3::kNormalizeThreshold ? d / length : fallback;
}

} // namespace

DynamicMesh::DynamicMesh()
{
    stepsPerDegree = 0.1f;
    lastNormal = Vector3(0, 1, 0);
    controlPoints = Array<Vector3>::New(4);
}

void DynamicMesh::Create(Ref<VorlaEngine::Mesh> target, int32_t points, float splitAngle, Color color)
{
    mesh = target;
    maxPoints = std::max(points, kMinPoints);
    stepsPerDegree = 1.0f / (splitAngle > 0 ? splitAngle : kDefaultSplitAngle);
    vertexCount = 2 * maxPoints;
    pointCount = 0;
    pointLife = Array<float>::New(maxPoints);
    vertices = Array<Vector3>::New(vertexCount);
    uvs = Array<Vector2>::New(vertexCount);
    colors = Array<Color>::New(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i)
        colors[i] = color;
    triangles = Array<int32_t>::New(6 * maxPoints - 6);
    for (int32_t s = 0; s < maxPoints - 1; ++s) {
        const int32_t b = 2 * s;
        triangles[6 * s + 0] = b;
        triangles[6 * s + 1] = b + 3;
        triangles[6 * s + 2] = b + 1;
        triangles[6 * s + 3] = b;
        triangles[6 * s + 4] = b + 2;
        triangles[6 * s + 5] = b + 3;
    }
    if (!VorlaEngine::Object::op_Implicit(mesh))
        return;
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    mesh->set_colors(colors);
    mesh->set_triangles(triangles);
    mesh->MarkDynamic();
    mesh->UploadMeshData(false);
}

void DynamicMesh::BuildPolyline(Vector3 position, Vector3 direction, Vector3 normal, float width, float lifetime)
{
    if (!vertices)
        return;
    Array<Vector3>& p = *controlPoints;
    p[0] = position;
    p[1] = position - direction;
    p[2] = position;
    p[3] = position;
    halfWidth = width;
    pointLifetime = lifetime;
    lastNormal = normal;
    const Vector3 side = Vector3::Cross(normal, direction) * width;
    vertices[0] = p[1] - side;
    vertices[1] = p[1] + side;
    vertices[2] = vertices[1];
    vertices[3] = vertices[1];
    uvs[0] = Vector2(0, 0);
    uvs[1] = Vector2(0, 1);
    pointLife[0] = lifetime;
    pointCount = 1;
    Upload();
}

bool DynamicMesh::BuildCurve(float dt, Vector3 head, Vector3 normal)
{
    if (!vertices)
        return false;
    int32_t expired = 0;
    for (int32_t i = 0; i < pointCount; ++i) {
        pointLife[i] -= dt;
        if (pointLife[i] <= 0)
            ++expired;
    }
    // Points are aged oldest first with one lifetime, so the expired ones lead.
    if (expired > 0)
        DropOldest(expired);

    Array<Vector3>& p = *controlPoints;
    int32_t added = 0;
    if (MathUtil::Distance(p[2], head) > kMinStep) {
        p[0] = p[1];
        p[1] = p[2];
        p[2] = head;
        p[3] = head * 2.0f - p[1];
        added = AddCurveSegment(normal);
    }
    const int32_t net = expired - added;
    lastNormal = normal;

    if (pointCount <= 0) {
        // Every vertex after the first pair goes to the origin, also those an earlier tail
        // collapse left at an older end.
        for (int32_t i = 2; i < vertexCount; ++i)
            vertices[i] = Vector3(0, 0, 0);
        Upload();
        return false;
    }

    const float step = pointCount > 1 ? 1.0f / static_cast<float>(pointCount - 1) : 0.0f;
    float u = 0;
    for (int32_t k = 0; k < pointCount; ++k) {
        uvs[2 * k] = Vector2(u, 0);
        uvs[2 * k + 1] = Vector2(u, 1);
        u += step;
    }

    const int32_t live = 2 * pointCount;
    if (live < vertexCount) {
        const Vector3 end = vertices[live - 1];
        const int32_t collapse = net > 0 ? 2 * net : 2;
        const int32_t last = std::min(live + collapse, vertexCount);
        for (int32_t i = live; i < last; ++i)
            vertices[i] = end;
    }
    Upload();
    return true;
}

int32_t DynamicMesh::AddCurveSegment(Vector3 normal)
{
    Array<Vector3>& p = *controlPoints;
    const Vector3 d12 = RibbonUnit(p[2] - p[1], Vector3(0, 0, 1));
    const Vector3 d01 = RibbonUnit(p[1] - p[0], d12);
    const float angle = MathUtil::AngleBetween(d12, d01);
    const int32_t count = static_cast<int32_t>(angle * stepsPerDegree) + 1;
    const float dt = 1.0f / static_cast<float>(count);
    float t = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Vector3 a = CatmullRom(t);
        t += dt;
        const Vector3 b = CatmullRom(t);
        const Vector3 dir = RibbonUnit(b - a, d12);
        const Vector3 n = Vector3::Slerp(lastNormal, normal, static_cast<float>(i + 1) / static_cast<float>(count));
        const Vector3 side = Vector3::Cross(n, dir) * halfWidth;
        if (pointCount == maxPoints)
            DropOldest(1);
        vertices[2 * pointCount] = b - side;
        vertices[2 * pointCount + 1] = b + side;
        pointLife[pointCount] = pointLifetime;
        pointCount += 1;
    }
    return count;
}

Vector3 DynamicMesh::CatmullRom(float t)
{
    Array<Vector3>& p = *controlPoints;
    const float t2 = t * t;
    const float t3 = t2 * t;
    auto axis = [&](float p0, float p1, float p2, float p3) {
        return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * (p1 - p2) + p3 - p0) * t3);
    };
    return Vector3(axis(p[0].x, p[1].x, p[2].x, p[3].x), 0, axis(p[0].z, p[1].z, p[2].z, p[3].z));
}

void DynamicMesh::SetColor(Color color)
{
    if (!colors)
        return;
    for (int32_t i = 0; i < vertexCount; ++i)
        colors[i] = color;
    if (VorlaEngine::Object::op_Implicit(mesh))
        mesh->set_colors(colors);
}

void DynamicMesh::Clear()
{
    if (!vertices)
        return;
    const int32_t end = std::min(2 * pointCount, vertexCount);
    for (int32_t i = 4; i < end; ++i)
        vertices[i] = Vector3(0, 0, 0);
    if (VorlaEngine::Object::op_Implicit(mesh))
        mesh->set_vertices(vertices);
}

void DynamicMesh::DropOldest(int32_t first)
{
    const int32_t kept = pointCount - first;
    for (int32_t k = 0; k < kept; ++k) {
        vertices[2 * k] = vertices[2 * (k + first)];
        vertices[2 * k + 1] = vertices[2 * (k + first) + 1];
        pointLife[k] = pointLife[k + first];
    }
    pointCount = std::max(kept, 0);
}

void DynamicMesh::Upload()
{
    if (!VorlaEngine::Object::op_Implicit(mesh))
        return;
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
}

} // namespace Game::InGame

using Game::InGame::DynamicMesh;

TARNIC_DEFINE_CLASS(Game::InGame::DynamicMesh, "Game.InGame", "DynamicMesh", [](TarnicClassBuilder& b) {
    b.Field("mesh", &DynamicMesh::mesh);
    b.Field("maxPoints", &DynamicMesh::maxPoints);
    b.Field("stepsPerDegree", &DynamicMesh::stepsPerDegree);
    b.Field("halfWidth", &DynamicMesh::halfWidth);
    b.Field("pointLifetime", &DynamicMesh::pointLifetime);
    b.Field("pointCount", &DynamicMesh::pointCount);
    b.Field("vertexCount", &DynamicMesh::vertexCount);
    b.Field("controlPoints", &DynamicMesh::controlPoints);
    b.Field("pointLife", &DynamicMesh::pointLife);
    b.Field("vertices", &DynamicMesh::vertices);
    b.Field("uvs", &DynamicMesh::uvs);
    b.Field("colors", &DynamicMesh::colors);
    b.Field("triangles", &DynamicMesh::triangles);
    b.Field("lastNormal", &DynamicMesh::lastNormal);
    TarnicAddConstructor<DynamicMesh>(b);
    TARNIC_METHOD(b, DynamicMesh, Create);
    TARNIC_METHOD(b, DynamicMesh, BuildPolyline);
    TARNIC_METHOD(b, DynamicMesh, BuildCurve);
    TARNIC_METHOD(b, DynamicMesh, SetColor);
    TARNIC_METHOD(b, DynamicMesh, Clear);
    TARNIC_METHOD(b, DynamicMesh, AddCurveSegment);
    TARNIC_METHOD(b, DynamicMesh, CatmullRom);
})
