// The script mapper: shaders found by name and by their old names, its stored map read back
// through the persistent manager, and the look-ups that go through it (fallbacks, engine
// materials).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"

namespace {
const char kNullPrograms[] = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

class ScriptMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        InitGlobalMaximumShaderLODOnce();
        m_Files.Open();
        m_Mapper = static_cast<ScriptMapper*>(Make(ScriptMapper::kClassID));
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Files.Close();
        SetGfxDevice(m_Previous);
    }

    Object* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    // A parsed one-pass shader of the name (with extra text after its subshader).
    Shader* MakeShader(const std::string& name, const std::string& tail = "")
    {
        Shader* shader = NewShader();
        m_Made.push_back(shader->GetInstanceID());
        const std::string text = "Shader \"" + name + "\" { SubShader { Pass {" + kNullPrograms + "} } " + tail + " }";
        EXPECT_TRUE(shader->SetText(EngineString(text.c_str()))) << text;
        return shader;
    }

    LogCapture m_Log;
    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    StoredShaderFolder m_Files;
    std::vector<int32_t> m_Made;
    ScriptMapper* m_Mapper = nullptr;
};
} // namespace

TEST_F(ScriptMapperTest, FindsByNameByOldNameAndPrefersOrdinaryShaders)
{
    Shader* diffuse = MakeShader("Legacy Shaders/Diffuse");
    Shader* specular = MakeShader("Legacy Shaders/Specular");
    m_Mapper->AddShader(*diffuse);
    m_Mapper->AddShader(*specular);
    EXPECT_EQ(diffuse, m_Mapper->FindShader("Diffuse"));
    EXPECT_EQ(specular, m_Mapper->FindShader(" Glossy"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader("Glossy"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader(nullptr));

    // Equal names: index order is instance-id order (ids of objects made at run time fall).
    const auto inIndexOrder = [&](const char* name) {
        Shader* a = MakeShader(name);
        Shader* b = MakeShader(name);
        return a->GetInstanceID() < b->GetInstanceID() ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    const auto [engineOwn, ordinary] = inIndexOrder("Vorla/Twin");
    engineOwn->SetHideFlags(61);
    m_Mapper->AddShader(*engineOwn);
    m_Mapper->AddShader(*ordinary);
    EXPECT_EQ(ordinary, m_Mapper->FindShader("Vorla/Twin"));
    const auto [first, second] = inIndexOrder("Vorla/Pair");
    m_Mapper->AddShader(*second);
    m_Mapper->AddShader(*first);
    EXPECT_EQ(second, m_Mapper->FindShader("Vorla/Pair"));
    // Of an ordinary shader and a later engine one, the ordinary one stays.
    const auto [plain, engineLater] = inIndexOrder("Vorla/Trio");
    engineLater->SetHideFlags(61);
    m_Mapper->AddShader(*plain);
    m_Mapper->AddShader(*engineLater);
    EXPECT_EQ(plain, m_Mapper->FindShader("Vorla/Trio"));
    // An engine shader alone is still found.
    Shader* only = MakeShader("Vorla/EngineOnly");
    only->SetHideFlags(61);
    m_Mapper->AddShader(*only);
    EXPECT_EQ(only, m_Mapper->FindShader("Vorla/EngineOnly"));

    // Entries of "Diffuse" itself that resolve to nothing fall through to the table.
    m_Mapper->AddShader(PPtr<Shader>(987654), EngineString("Diffuse"));
    m_Mapper->AddShader(PPtr<Shader>(987656), EngineString("Diffuse"));
    EXPECT_EQ(diffuse, m_Mapper->FindShader("Diffuse"));
    // A shader already mapped keeps its first name.
    m_Mapper->AddShader(PPtr<Shader>(diffuse->GetInstanceID()), EngineString("Other"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader("Other"));
}

TEST_F(ScriptMapperTest, AStoredMapWithTwoPairsForOneShaderKeepsTheFirstName)
{
    // Made in this order, the stored shader has the smaller instance id (stored first).
    Shader* alias = MakeShader("Vorla/Alias");
    Shader* stored = MakeShader("Vorla/Stored");
    ASSERT_LT(stored->GetInstanceID(), alias->GetInstanceID());
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Make(ScriptMapper::kClassID));
    mapper->AddShader(PPtr<Shader>(stored->GetInstanceID()), EngineString("Vorla/First"));
    mapper->AddShader(PPtr<Shader>(alias->GetInstanceID()), EngineString("Vorla/Second"));
    mapper->SetPreloadShaders(true);
    // Both map entries are stored as the one shader of the file (local id 2).
    const std::string path = m_Files.Path() + "/globalgamemanagers";
    SerializedFileWriter writer(false, false);
    writer.MapInstanceID(stored->GetInstanceID(), 0, 2);
    writer.MapInstanceID(alias->GetInstanceID(), 0, 2);
    ASSERT_TRUE(writer.AddObject(1, *mapper));
    ASSERT_TRUE(AddShaderWithBlob(writer, 2, *stored, dynamic_array<uint8_t>(kMemLabelTempAlloc)));
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    Object* object = LoadObjectFromFile(path, 1);
    ASSERT_NE(nullptr, object);
    m_Made.push_back(object->GetInstanceID());
    ASSERT_EQ(ScriptMapper::kClassID, object->GetClassIDVirtual());
    ScriptMapper& loaded = static_cast<ScriptMapper&>(*object);
    EXPECT_TRUE(loaded.GetPreloadShaders());
    ASSERT_EQ(1u, loaded.GetShaders().GetObjectToName().size());
    EXPECT_STREQ("Vorla/First", loaded.GetShaders().GetObjectToName().begin()->second.c_str());
    Shader* found = loaded.FindShader("Vorla/First");
    ASSERT_NE(nullptr, found);
    m_Made.push_back(found->GetInstanceID());
    EXPECT_STREQ("Vorla/Stored", found->GetName());
    EXPECT_EQ(nullptr, loaded.FindShader("Vorla/Second"));
    EXPECT_FALSE(m_Log.Contains("could not be read"));
}

TEST_F(ScriptMapperTest, TheSkipOptionLeavesTheMapOutUnlessShadersArePreloaded)
{
    m_Mapper->AddShader(*MakeShader("Vorla/Listed"));
    const auto bytes = [&](int32_t flags) {
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        MemoryCacheWriter sink(data);
        StreamWriteTransfer transfer(flags);
        transfer.GetCacheWriter().InitWrite(sink);
        m_Mapper->Transfer(transfer);
        transfer.GetCacheWriter().CompleteWriting();
        return std::string(data.begin(), data.end());
    };
    EXPECT_NE(std::string::npos, bytes(0).find("Vorla/Listed"));
    EXPECT_EQ(1u, bytes(ScriptMapper::kSkipShaderMapOption).size()) << "only m_PreloadShaders";
    m_Mapper->SetPreloadShaders(true);
    EXPECT_NE(std::string::npos, bytes(ScriptMapper::kSkipShaderMapOption).find("Vorla/Listed"));
}

TEST_F(ScriptMapperTest, AShaderMadeFromTextFindsItsFallbackThroughTheMapper)
{
    Shader* base = MakeShader("Vorla/Base");
    m_Mapper->AddShader(*base);
    Shader* derived = MakeShader("Vorla/Derived", "Fallback \"Vorla/Base\"");
    ASSERT_NE(nullptr, derived->GetRuntimeShader());
    EXPECT_EQ(2u, derived->GetRuntimeShader()->subShaders.size()) << "its own and the fallback's";
    bool listed = false;
    for (const PPtr<Shader>& dependency : derived->GetDependencies())
        listed = listed || dependency.GetInstanceID() == base->GetInstanceID();
    EXPECT_TRUE(listed);
    EXPECT_FALSE(m_Log.Contains("not found"));
}

TEST_F(ScriptMapperTest, EngineMaterialsUseTheShadersTheMapperFinds)
{
    Shader* standard = MakeShader("Standard");
    Shader* stencil = MakeShader("Hidden/Internal-StencilWrite");
    m_Mapper->AddShader(*standard);
    m_Mapper->AddShader(*stencil);
    Material* material = GetDefaultStandardMaterial();
    ASSERT_NE(nullptr, material);
    m_Made.push_back(material->GetInstanceID());
    EXPECT_EQ(standard->GetInstanceID(), material->GetShaderInstanceID());
    EXPECT_EQ(61, material->GetHideFlags());
    EXPECT_EQ(material, GetDefaultStandardMaterial());
    Material* write = GetStencilWriteMaterial();
    ASSERT_NE(nullptr, write);
    m_Made.push_back(write->GetInstanceID());
    EXPECT_EQ(stencil->GetInstanceID(), write->GetShaderInstanceID());
}
