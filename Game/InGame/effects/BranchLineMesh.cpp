#include "Game/InGame/effects/BranchLineMesh.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Random;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

BranchLineMesh::Statics& BranchLineMesh::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BranchLineMesh::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.lineColor = VorlaEngine::Color32::op_Implicit(VorlaEngine::Color32(116, 255, 209, 255));
}

BranchLineMesh::BranchLineMesh() : m_VertexCount(0), m_SegmentCount(0) {}

Vector3 BranchLineMesh::CellPoint(int32_t column, int32_t row)
{
    const float c = static_cast<float>(column);
    const float r = static_cast<float>(row);
    return Vector3((35 * c - 140) * (1 + 0.6f * r / 14), -45 * r - 57, 0);
}

void BranchLineMesh::Build(Ref<VorlaEngine::Component> target)
{
    m_Columns = Array<Ref<Array<Cell>>>::New(kColumns);
    for (int32_t c = 0; c < kColumns; ++c) {
        m_Columns[c] = Array<Cell>::New(kRows);
        for (int32_t r = 0; r < kRows; ++r) {
            Cell& cell = At(c, r);
            cell.links = Array<bool>::New(3);
            cell.point = CellPoint(c, r);
        }
        // The three roots in the middle columns, stepping straight into row 1.
        const bool root = c >= 3 && c <= 5;
        At(c, 0).active = root;
        At(c, 1).active = root;
        At(c, 0).links[1] = root;
        At(c, 1).entry = 1;
    }
    m_VertexCount = kVertexCount;
    m_SegmentCount = 0;
    m_SegmentList = Array<Segment>::New(kMaxSegments);
    m_Vertices = Array<Vector3>::New(kVertexCount);
    m_Colors = Array<Color>::New(kVertexCount);
    const Color line = GetStatics().lineColor;
    for (int32_t i = 0; i < kVertexCount; ++i)
        m_Colors[i] = line;
    m_Triangles = Array<int32_t>::New(kIndexCount);
    for (int32_t k = 0; k < kMaxSegments; ++k) {
        const int32_t u = 4 * k;
        const int32_t quad[6] = {u, u + 3, u + 1, u, u + 2, u + 3};
        for (int32_t i = 0; i < 6; ++i)
            m_Triangles[6 * k + i] = quad[i];
    }
    m_Mesh = TarnicNew<VorlaEngine::Mesh>();
    m_Mesh->set_name(tarnic_string_new(kMeshName));
    Regenerate();
    m_Mesh->set_colors(m_Colors);
    m_Mesh->set_triangles(m_Triangles);
    m_Mesh->MarkDynamic();
    m_Mesh->UploadMeshData(false);
    if (target) {
        if (Ref<VorlaEngine::MeshFilter> filter = target->GetComponent<VorlaEngine::MeshFilter>())
            filter->set_sharedMesh(m_Mesh);
    }
}

void BranchLineMesh::Regenerate()
{
    if (!m_Columns)
        return;
    Generate();
    Collect();
    WriteVertices();
}

void BranchLineMesh::RequestRegenerate(int32_t)
{
    Regenerate();
}

void BranchLineMesh::Connect(int32_t column, int32_t row, int32_t direction, bool isFork)
{
    Cell& cell = At(column, row);
    cell.links[direction] = true;
    cell.branched = isFork;
    int32_t targetColumn;
    switch (direction) {
    case 0:
        targetColumn = column - 1;
        break;
    case 1:
        targetColumn = column;
        break;
    case 2:
        targetColumn = column + 1;
        break;
    default:
        return;
    }
    if (targetColumn < 0 || targetColumn >= kColumns || row + 1 >= kRows)
        return;
    Cell& target = At(targetColumn, row + 1);
    if (!target.active)
        target.entry = direction;
    target.active = true;
    if (isFork)
        target.forkCooldown = cell.forkCooldown + 2;
    else if (cell.forkCooldown >= 1)
        target.forkCooldown = cell.forkCooldown - 1;
}

void BranchLineMesh::Generate()
{
    // Rows 1-12 lose their links and cooldowns, rows 2-12 their lines; what a cell was
    // entered by and whether it forked stay until a new link overwrites them.
    for (int32_t c = 0; c < kColumns; ++c) {
        for (int32_t r = 1; r <= kRows - 2; ++r) {
            Cell& cell = At(c, r);
            for (int32_t d = 0; d < 3; ++d)
                cell.links[d] = false;
            cell.forkCooldown = 0;
            if (r >= 2)
                cell.active = false;
        }
    }
    for (int32_t r = 1; r <= kRows - 2; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            Cell& cell = At(c, r);
            if (!cell.active)
                continue;
            int32_t d = cell.entry;
            // A line that has just turned straight takes a second straight step.
            if (r >= 2 && cell.entry == 1 && At(c, r - 1).entry != 1) {
                Connect(c, r, 1, false);
                continue;
            }
            const int32_t p = Random::Range(0, 100);
            if (p < 70 / (cell.forkCooldown + 1))
                d = Random::Range(0, 3);
            if (c == kColumns - 1) {
                if (d == 2)
                    d = Random::Range(0, 3) > 0 ? 1 : 0;
            } else if (c == 0) {
                if (d == 0)
                    d = Random::Range(0, 3) < 1 ? 2 : 1;
            } else {
                const Cell& left = At(c - 1, r);
                if (left.links[2])
                    d = Random::Range(0, 4) >= 1 ? 2 : 1;
                else if (left.links[0])
                    d = Random::Range(0, 4) < 1 ? 1 : 0;
            }
            Connect(c, r, d, false);
            if (c < 1 || c > kColumns - 2)
                continue;
            if (r >= 2 && At(c - 1, r).branched)
                continue;
            int32_t threshold = 90 - 4 * r;
            if (cell.entry == 1)
                threshold /= cell.forkCooldown + 1;
            if (Random::Range(0, 100) < threshold) {
                int32_t f = 1;
                if (d == 1) {
                    f = Random::Range(0, 2) > 0 ? 2 : 0;
                    if (f == 0 && At(c - 1, r).links[2])
                        f = 1;
                }
                Connect(c, r, f, true);
            }
        }
    }
}

void BranchLineMesh::Collect()
{
    m_SegmentCount = 0;
    for (int32_t c = 0; c < kColumns; ++c) {
        for (int32_t r = 0; r <= kRows - 2; ++r) {
            const Cell& cell = At(c, r);
            if (!cell.active)
                continue;
            for (int32_t d = 0; d < 3; ++d) {
                if (!cell.links[d])
                    continue;
                const int32_t targetColumn = c + d - 1;
                if (targetColumn < 0 || targetColumn >= kColumns)
                    continue;
                if (m_SegmentCount >= kMaxSegments)
                    return;
                const Vector3 to = At(targetColumn, r + 1).point;
                Segment& segment = m_SegmentList[m_SegmentCount++];
                segment.from = Vector2(cell.point.x, cell.point.y);
                segment.to = Vector2(to.x, to.y);
                segment.direction = d;
            }
        }
    }
}

void BranchLineMesh::WriteVertices()
{
    Vector3 last(0, 0, 0);
    for (int32_t j = 0; j < m_SegmentCount; ++j) {
        const Segment& s = m_SegmentList[j];
        m_Vertices[4 * j] = Vector3(s.from.x + kHalfWidth, s.from.y, 0);
        m_Vertices[4 * j + 1] = Vector3(s.from.x - kHalfWidth, s.from.y, 0);
        m_Vertices[4 * j + 2] = Vector3(s.to.x + kHalfWidth, s.to.y, 0);
        m_Vertices[4 * j + 3] = last = Vector3(s.to.x - kHalfWidth, s.to.y, 0);
    }
    // The unused quads collapse out of sight below the last drawn vertex.
    const Vector3 hidden(last.x, last.y - kHiddenDrop, last.z);
    for (int32_t i = 4 * m_SegmentCount; i < m_VertexCount; ++i)
        m_Vertices[i] = hidden;
    if (m_Mesh)
        m_Mesh->set_vertices(m_Vertices);
}

} // namespace Game::InGame

using Game::InGame::BranchLineMesh;

TARNIC_DEFINE_STRUCT(Game::InGame::BranchLineMesh::Cell, "Game.InGame", "Cell", [](TarnicClassBuilder& b) {
    typedef BranchLineMesh::Cell C;
    b.DeclaringClass(&BranchLineMesh::StaticClass);
    TARNIC_STRUCT_FIELD(b, C, active);
    TARNIC_STRUCT_FIELD(b, C, branched);
    TARNIC_STRUCT_FIELD(b, C, links);
    TARNIC_STRUCT_FIELD(b, C, entry);
    TARNIC_STRUCT_FIELD(b, C, forkCooldown);
    TARNIC_STRUCT_FIELD(b, C, point);
})
TARNIC_DEFINE_STRUCT(Game::InGame::BranchLineMesh::Segment, "Game.InGame", "Segment", [](TarnicClassBuilder& b) {
    typedef BranchLineMesh::Segment S;
    b.DeclaringClass(&BranchLineMesh::StaticClass);
    TARNIC_STRUCT_FIELD(b, S, from);
    TARNIC_STRUCT_FIELD(b, S, to);
    TARNIC_STRUCT_FIELD(b, S, direction);
})
TARNIC_DEFINE_CLASS(Game::InGame::BranchLineMesh, "Game.InGame", "BranchLineMesh", [](TarnicClassBuilder& b) {
    typedef BranchLineMesh::Statics S;
    typedef BranchLineMesh M;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, lineColor);
    b.StaticConstructor(&BranchLineMesh::StaticConstructor);
    b.Field("columns", &M::m_Columns, kTarnicFieldPrivate);
    b.Field("segmentList", &M::m_SegmentList, kTarnicFieldPrivate);
    b.Field("vertexCount", &M::m_VertexCount, kTarnicFieldPrivate);
    b.Field("segmentCount", &M::m_SegmentCount, kTarnicFieldPrivate);
    b.Field("mesh", &M::m_Mesh, kTarnicFieldPrivate);
    b.Field("vertices", &M::m_Vertices, kTarnicFieldPrivate);
    b.Field("colors", &M::m_Colors, kTarnicFieldPrivate);
    b.Field("triangles", &M::m_Triangles, kTarnicFieldPrivate);
    TarnicAddConstructor<M>(b);
    TARNIC_METHOD(b, M, Start);
    TARNIC_METHOD(b, M, Build);
    TARNIC_METHOD(b, M, Regenerate);
    TARNIC_METHOD(b, M, RequestRegenerate);
})
