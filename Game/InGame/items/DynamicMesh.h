// Game.InGame.DynamicMesh: a ribbon mesh that follows a moving head in the play field's XZ
// plane. Points are laid on a Catmull-Rom curve through the head's last positions, one per
// split angle of bend, two vertices each; every point lives for a fixed time, so the ribbon
// shortens behind the head. The live points are 0 .. pointCount - 1, oldest first; the
// vertices past them are collapsed (onto the last live vertex or the origin), so their
// triangles have no area. A plain object owned by an actor that also owns the Mesh and its
// MeshFilter.
//
// Every array is made by Create; a frame only rewrites their contents and uploads vertices
// and uvs (colours only on SetColor). A segment that would run past the capacity drops the
// oldest points first, so the head always extends and nothing is written past the arrays.
// Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Mesh;
} // namespace VorlaEngine

namespace Game::InGame {

class DynamicMesh final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(DynamicMesh, System::Object)

    // The smallest capacity: one segment of two points.
    static constexpr int32_t kMinPoints = 2;
    // A head closer than this to the last curve point adds no point.
    static constexpr float kMinStep = 1.0f;

    DynamicMesh();

    // Sets up the arrays and the mesh (once per owner); a capacity below 2 is taken as 2 and
    // a split angle of 0 or less as the default 10 degrees.
    void Create(Ref<VorlaEngine::Mesh> target, int32_t points, float splitAngle, VorlaEngine::Color color);
    // Starts a new ribbon at position heading along direction.
    void BuildPolyline(VorlaEngine::Vector3 position, VorlaEngine::Vector3 direction, VorlaEngine::Vector3 normal,
                       float width, float lifetime);
    // Ages the points and extends the ribbon to the new head; false when no point is left.
    bool BuildCurve(float dt, VorlaEngine::Vector3 head, VorlaEngine::Vector3 normal);
    void SetColor(VorlaEngine::Color color);
    // Collapses the vertices from 4 to the live ones' end onto the origin and uploads them.
    void Clear();

    // The number of points the last segment added.
    int32_t AddCurveSegment(VorlaEngine::Vector3 normal);
    VorlaEngine::Vector3 CatmullRom(float t);

    Ref<VorlaEngine::Mesh> mesh;
    int32_t maxPoints;
    float stepsPerDegree;
    float halfWidth;
    float pointLifetime;
    int32_t pointCount;
    int32_t vertexCount;
    Ref<Array<VorlaEngine::Vector3>> controlPoints;
    Ref<Array<float>> pointLife;
    Ref<Array<VorlaEngine::Vector3>> vertices;
    Ref<Array<VorlaEngine::Vector2>> uvs;
    Ref<Array<VorlaEngine::Color>> colors;
    Ref<Array<int32_t>> triangles;
    VorlaEngine::Vector3 lastNormal;

private:
    // Moves points first .. pointCount - 1 to the front (vertices and life).
    void DropOldest(int32_t count);
    void Upload();
};

} // namespace Game::InGame
