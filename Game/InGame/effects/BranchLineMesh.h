// Game.InGame.BranchLineMesh: a random pattern of branching lines drawn as one dynamic mesh.
// Three roots at the near edge of a 9 x 14 grid grow row by row, each line stepping up-left,
// straight or up-right and sometimes forking, to the far edge; the grid widens toward the far
// rows, so the lines run away in perspective. Every segment is a quad 8 units wide in one
// colour; at most 117 are drawn, the unused quads collapse out of sight below the last one.
// Built when the component starts (the engine's shared Random draws the pattern); each
// regeneration reuses the arrays and the mesh. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Component;
class Mesh;
} // namespace VorlaEngine

namespace Game::InGame {

class BranchLineMesh final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(BranchLineMesh, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kColumns = 9;
    static constexpr int32_t kRows = 14;
    static constexpr int32_t kMaxSegments = 117;
    static constexpr int32_t kVertexCount = kMaxSegments * 4;
    static constexpr int32_t kIndexCount = kMaxSegments * 6;
    static constexpr float kHalfWidth = 4.0f;
    static constexpr float kHiddenDrop = 800.0f;
    static constexpr const char* kMeshName = "Vorla Branch Lines";

    struct Cell
    {
        TARNIC_STRUCT(Cell)
        bool active;
        bool branched;
        Ref<Array<bool>> links; // 0 up-left, 1 straight, 2 up-right
        int32_t entry;
        int32_t forkCooldown;
        VorlaEngine::Vector3 point;
    };

    struct Segment
    {
        TARNIC_STRUCT(Segment)
        VorlaEngine::Vector2 from;
        VorlaEngine::Vector2 to;
        int32_t direction;
    };

    struct Statics
    {
        VorlaEngine::Color lineColor;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BranchLineMesh();

    // Engine message: the pattern and its mesh on this object's MeshFilter.
    void Start() { Build(this); }
    // The grid and the mesh, given to the MeshFilter of the component's object.
    void Build(Ref<VorlaEngine::Component> target);
    // A new pattern into the existing mesh.
    void Regenerate();
    // The content's request for a new pattern; the argument is not used.
    void RequestRegenerate(int32_t ignored);
    // The point of cell (column, row).
    static VorlaEngine::Vector3 CellPoint(int32_t column, int32_t row);

    Ref<Array<Ref<Array<Cell>>>> m_Columns;
    Ref<Array<Segment>> m_SegmentList;
    int32_t m_VertexCount;
    int32_t m_SegmentCount;
    Ref<VorlaEngine::Mesh> m_Mesh;
    Ref<Array<VorlaEngine::Vector3>> m_Vertices;
    Ref<Array<VorlaEngine::Color>> m_Colors;
    Ref<Array<int32_t>> m_Triangles;

    // The three steps of a regeneration: grow the lines, collect their segments (at most
    // 117, in column then row order), write the quads into the mesh.
    void Generate();
    void Collect();
    void WriteVertices();

private:
    void Connect(int32_t column, int32_t row, int32_t direction, bool isFork);
    Cell& At(int32_t column, int32_t row) { return m_Columns[column][row]; }
};

} // namespace Game::InGame
