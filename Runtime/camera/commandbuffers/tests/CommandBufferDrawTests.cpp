#include <gtest/gtest.h>

#include "Runtime/camera/commandbuffers/tests/CommandBufferFixture.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/meshes/Mesh.h"

namespace {

// Three passes told apart by their cull mode.
const char kThreePasses[] =
    "Shader \"Vorla/CommandThreePasses\" { SubShader {"
    " Pass { Cull Off Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }"
    " Pass { Cull Front Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }"
    " Pass { Cull Back Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }";

std::vector<std::string> DrawnRasters()
{
    std::vector<std::string> out;
    for (const RecordedDraw& draw : gRecordedDraws)
        out.push_back(draw.raster);
    return out;
}

} // namespace

TEST_F(CommandBufferDeviceTest, DrawRendererDrawsThePassesOfTheActiveSubshader)
{
    Material* material = MakeMaterial(MakeShader(kThreePasses));
    CommandTestRenderer& renderer = MakeRenderer("Drawn", material);
    renderer.GetGameObject().GetTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Renderer::ProcessPendingUpdates(true);
    const int32_t id = renderer.GetInstanceID();
    const std::string off = "SetRasterState(cull 0, bias 0, slope 0)";
    const std::string front = "SetRasterState(cull 1, bias 0, slope 0)";
    const std::string back = "SetRasterState(cull 2, bias 0, slope 0)";

    // Pass 5 of three: the error, nothing drawn, the next draw of the buffer still runs.
    {
        RenderingCommandBuffer& buffer = Buffer("Draws");
        buffer.SetRenderNodeCount(2);
        StreamWriter writer(buffer);
        writer.DrawRenderer(id, material->GetInstanceID(), 0, 5);
        writer.DrawRenderer(id, material->GetInstanceID(), 4, 1);
        LogCapture log;
        Run();
        Run();
        ASSERT_EQ(1u, BufferMessages(log).size());
        EXPECT_EQ("RenderingCommandBuffer: invalid pass index 5 in DrawRenderer", BufferMessages(log)[0]);
        ASSERT_EQ(2u, gRecordedDraws.size());
        EXPECT_EQ(front, gRecordedDraws[0].raster);
        EXPECT_EQ(4, gRecordedDraws[0].subset);
        m_Lists.RemoveAll();
    }
    // Pass -1: every pass in order, at the renderer's place.
    gRecordedDraws.clear();
    {
        RenderingCommandBuffer& buffer = Buffer("Draws");
        buffer.SetRenderNodeCount(1);
        StreamWriter(buffer).DrawRenderer(id, material->GetInstanceID(), 2, -1);
        m_Device->ClearEntries();
        Run();
        EXPECT_EQ((std::vector<std::string>{off, front, back}), DrawnRasters());
        for (const RecordedDraw& draw : gRecordedDraws) {
            EXPECT_EQ(id, draw.renderer);
            EXPECT_EQ(2, draw.subset);
            EXPECT_EQ(&Queue(), draw.queue);
        }
        const std::vector<std::string> world = Entries("SetWorldMatrixAndType(");
        ASSERT_FALSE(world.empty());
        EXPECT_EQ("SetWorldMatrixAndType(translation 1 2 3, 0)", world[0]);
        m_Lists.RemoveAll();
    }
    // No material, no renderer, or more draws than the recorder counted: nothing drawn.
    gRecordedDraws.clear();
    {
        RenderingCommandBuffer& buffer = Buffer("Draws");
        buffer.SetRenderNodeCount(3);
        StreamWriter writer(buffer);
        writer.DrawRenderer(id, 0, 0, -1);
        writer.DrawRenderer(0, material->GetInstanceID(), 0, -1);
        writer.DrawRenderer(material->GetInstanceID(), material->GetInstanceID(), 0, -1);
        writer.DrawRenderer(id, material->GetInstanceID(), 0, -1);
        LogCapture log;
        Run();
        EXPECT_TRUE(gRecordedDraws.empty());
        EXPECT_TRUE(BufferMessages(log).empty());
    }
}

TEST_F(CommandBufferDeviceTest, DrawMeshDrawsTheMeshAtTheRecordsMatrixAndSkipsItsPropertyBlock)
{
    Material* material = MakeMaterial(MakeShader(kThreePasses));
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(mesh->GetInstanceID());
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    const uint16_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit));

    ShaderPropertySheet values(kMemLabelTempAlloc);
    values.SetFloat(Id("_VorlaMeshValue"), 0, 5.0f);
    std::vector<uint8_t> block(values.GetSerializedSize());
    values.Serialize(block.data());

    RenderingCommandBuffer& buffer = Buffer("Meshes");
    buffer.SetRenderNodeCount(2);
    StreamWriter writer(buffer);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    for (int16_t pass : {int16_t(1), int16_t(7)}) {
        const size_t r = writer.Record(kCommandDrawMesh, 8, 104);
        writer.Put(r, 0, matrix);
        writer.Put(r, 64, mesh->GetInstanceID());
        writer.Put(r, 68, material->GetInstanceID());
        writer.Put(r, 74, pass);
        writer.Put(r, 76, static_cast<int32_t>(block.size()));
        for (uint8_t byte : block)
            writer.Value(byte);
    }
    writer.GlobalFloat(Id("_VorlaAfterMesh"), 2.0f);

    LogCapture log;
    m_Device->ClearEntries();
    Run();
    ASSERT_EQ(1u, BufferMessages(log).size());
    EXPECT_EQ("RenderingCommandBuffer: invalid pass index 7 in DrawMesh", BufferMessages(log)[0]);
    EXPECT_GE(m_State.properties.FindFloat(Id("_VorlaAfterMesh")), 0) << "the blocks were skipped";
    const std::vector<std::string> world = Entries("SetWorldMatrixAndType(");
    ASSERT_EQ(2u, world.size());
    EXPECT_EQ("SetWorldMatrixAndType(translation 4 5 6, 1)", world[0]);
    const std::vector<std::string> draws = Entries("DrawBuffers(");
    ASSERT_EQ(1u, draws.size());
}

TEST_F(CommandBufferDeviceTest, ProceduralDrawsUseTheRecordsMatrixAndCounts)
{
    Material* material = MakeMaterial(MakeShader(kThreePasses));
    RenderingCommandBuffer& buffer = Buffer("Procedural");
    StreamWriter writer(buffer);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(7.0f, 0.0f, 0.0f));
    const struct
    {
        uint32_t id;
        int32_t material, pass, countOrBuffer, instancesOrOffset;
    } draws[] = {
        {kCommandDrawProcedural, material->GetInstanceID(), 2, 3, 2},
        {kCommandDrawProcedural, 0, 0, 3, 2}, // no material: nothing
        {kCommandDrawProceduralIndirect, material->GetInstanceID(), 9, 5, 16},
        {kCommandDrawProceduralIndirect, material->GetInstanceID(), 0, 5, 16},
    };
    for (const auto& draw : draws) {
        const size_t r = writer.Record(draw.id, 8, 104);
        writer.Put(r, 0, matrix);
        writer.Put(r, 64, draw.material);
        writer.Put(r, 68, draw.pass);
        writer.Put(r, 72, int32_t(kPrimitiveTriangles));
        writer.Put(r, 76, draw.countOrBuffer);
        writer.Put(r, 80, draw.instancesOrOffset);
    }
    LogCapture log;
    m_Device->ClearEntries();
    Run();
    ASSERT_EQ(1u, BufferMessages(log).size());
    EXPECT_EQ("RenderingCommandBuffer: invalid pass index 9 in DrawProceduralIndirect", BufferMessages(log)[0]);
    EXPECT_EQ((std::vector<std::string>{"DrawProcedural(0, 3, 2)"}), Entries("DrawProcedural("));
    EXPECT_EQ(1u, Entries("DrawProceduralIndirect(").size());
    const std::vector<std::string> world = Entries("SetWorldMatrixAndType(");
    ASSERT_EQ(3u, world.size());
    EXPECT_EQ("SetWorldMatrixAndType(translation 7 0 0, 1)", world[0]);
}
