// The stored form of materials: written through the serialized-file writer, loaded back
// through the persistent manager (read, then awake) with each reader, and remapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/typetree/TypeTree.h"
#include "Runtime/shaders/materials/tests/MaterialTestSupport.h"

namespace {
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, int32_t) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> ids;
};

class StoredMaterialTest : public MaterialTest
{
protected:
    // The material as local id 1 of "sharedassets0.assets" in a folder of its own, its
    // shader (when it has one) as local id 2 of the same file.
    std::string Write(Material& material, bool typeTrees, bool otherByteOrder)
    {
        const std::string folder = m_Files.Path() + "/form" + std::to_string(m_Forms++);
        EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
        SerializedFileWriter writer(typeTrees, otherByteOrder);
        Shader* shader = PPtr<Shader>(material.GetShaderInstanceID()).Get();
        if (shader != nullptr)
            writer.MapInstanceID(shader->GetInstanceID(), 0, 2);
        EXPECT_TRUE(writer.AddObject(1, material));
        if (shader != nullptr) {
            EXPECT_TRUE(writer.AddObject(2, *shader));
        }
        const std::string path = folder + "/sharedassets0.assets";
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        return path;
    }
    Material* Load(const std::string& path)
    {
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (object == nullptr)
            return nullptr;
        m_Made.push_back(object->GetInstanceID());
        EXPECT_EQ(Material::kClassID, object->GetClassIDVirtual());
        return static_cast<Material*>(object);
    }
    static std::vector<uint8_t> Bytes(Material& material)
    {
        SerializedFileWriter writer(false, false);
        EXPECT_TRUE(writer.AddObject(1, material));
        dynamic_array<uint8_t> out(kMemLabelTempAlloc);
        EXPECT_TRUE(writer.WriteToMemory(out));
        return std::vector<uint8_t>(out.begin(), out.end());
    }
    static size_t Find(const std::vector<uint8_t>& bytes, const std::string& text)
    {
        return std::string(bytes.begin(), bytes.end()).find(text);
    }

    int m_Forms = 0;
};

void ExpectSameStoredValues(Material& expected, Material& actual)
{
    const VorlaPropertySheet& a = expected.GetSavedProperties();
    const VorlaPropertySheet& b = actual.GetSavedProperties();
    ASSERT_EQ(a.m_Floats.size(), b.m_Floats.size());
    for (const auto& [id, value] : a.m_Floats) {
        ASSERT_EQ(1u, b.m_Floats.count(id));
        EXPECT_EQ(value, b.m_Floats.at(id));
    }
    ASSERT_EQ(a.m_TexEnvs.size(), b.m_TexEnvs.size());
    for (const auto& [id, env] : a.m_TexEnvs) {
        ASSERT_EQ(1u, b.m_TexEnvs.count(id));
        EXPECT_EQ(env.m_Scale.x, b.m_TexEnvs.at(id).m_Scale.x);
        EXPECT_EQ(env.m_Offset.y, b.m_TexEnvs.at(id).m_Offset.y);
    }
    EXPECT_STREQ(expected.GetShaderKeywords().c_str(), actual.GetShaderKeywords().c_str());
    EXPECT_EQ(expected.GetCustomRenderQueue(), actual.GetCustomRenderQueue());
    EXPECT_EQ(expected.GetLightmapFlags(), actual.GetLightmapFlags());
    EXPECT_EQ(expected.GetSharedMaterialData()->tags, actual.GetSharedMaterialData()->tags);
}
} // namespace

TEST_F(StoredMaterialTest, AMaterialNeverDrawnIsWrittenWithItsShadersPropertiesInNameOrder)
{
    Material* material = MakeMaterial(m_A);
    material->InvalidateProperties();
    material->GetSavedProperties().Clear();
    const std::vector<uint8_t> bytes = Bytes(*material);
    EXPECT_EQ(3u, material->GetSavedProperties().m_Floats.size());
    EXPECT_EQ(1u, material->GetSavedProperties().m_TexEnvs.size());
    const size_t other = Find(bytes, "_Other");
    const size_t src = Find(bytes, "_SrcBlend");
    const size_t value = Find(bytes, "_Value");
    ASSERT_NE(std::string::npos, other);
    ASSERT_NE(std::string::npos, value);
    EXPECT_LT(other, src);
    EXPECT_LT(src, value);
    EXPECT_NE(std::string::npos, Find(bytes, "_MainTex"));
}

TEST_F(StoredMaterialTest, AStoredMaterialLoadsTheSameWithEveryReader)
{
    Material* material = MakeMaterial(m_A);
    material->SetFloat(Id("_Value"), 0.75f);
    material->SetTextureScaleOffset(Id("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    material->EnableKeyword("FOG_EXP");
    material->SetTag("RenderType", "Opaque");
    material->SetCustomRenderQueue(2450);
    struct Form
    {
        bool typeTrees;
        bool otherByteOrder;
    };
    for (const Form form : {Form{false, false}, Form{true, false}, Form{false, true}, Form{true, true}}) {
        SCOPED_TRACE(testing::Message() << "type trees " << form.typeTrees << ", other order " << form.otherByteOrder);
        Material* loaded = Load(Write(*material, form.typeTrees, form.otherByteOrder));
        ASSERT_NE(nullptr, loaded);
        EXPECT_FALSE(m_Log.Contains("could not be read"));
        EXPECT_FALSE(m_Log.Contains("bytes where"));
        ExpectSameStoredValues(*material, *loaded);
        EXPECT_FLOAT_EQ(0.75f, loaded->GetFloat(Id("_Value")));
        EXPECT_STREQ("Vorla/A", PPtr<Shader>(loaded->GetShaderInstanceID())->GetName());
    }

    // The checked reader, over the tree of the class.
    TypeTree tree(kMemLabelTempAlloc);
    GenerateTypeTree(*material, tree, 0);
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    StreamWriteTransfer transfer(0);
    {
        MemoryCacheWriter sink(data);
        transfer.GetCacheWriter().InitWrite(sink);
        material->Transfer(transfer);
        transfer.GetCacheWriter().CompleteWriting();
    }
    Material* checked =
        static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Made.push_back(checked->GetInstanceID());
    ReadChecked(*checked, tree, data);
    checked->AwakeAfterLoad(0);
    ExpectSameStoredValues(*material, *checked);
}

TEST_F(StoredMaterialTest, OfAFloatListedTwiceTheFirstIsKept)
{
    Material* material =
        static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Made.push_back(material->GetInstanceID());
    material->GetSavedProperties().m_Floats[Id("_Other")] = 1.0f;
    material->GetSavedProperties().m_Floats[Id("_Value")] = 2.0f;
    const std::string path = Write(*material, false, false);
    // Same length names: the second entry becomes another "_Other".
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const size_t at = Find(bytes, "_Value");
    ASSERT_NE(std::string::npos, at);
    std::fseek(f, static_cast<long>(at), SEEK_SET);
    std::fwrite("_Other", 1, 6, f);
    std::fclose(f);
    Material* loaded = Load(path);
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(1u, loaded->GetSavedProperties().m_Floats.size());
    EXPECT_EQ(1.0f, loaded->GetSavedProperties().m_Floats.at(Id("_Other")));
}

TEST_F(StoredMaterialTest, TheRemapVisitsTheShaderThenTexturesInIdOrder)
{
    const int32_t first = Id("_VorlaZTex"); // registered first: the smaller id, the larger name
    const int32_t second = Id("_VorlaATex");
    ASSERT_LT(first, second);
    Material* material = MakeMaterial(m_A);
    material->GetSavedProperties().m_TexEnvs[second].m_Texture = PPtr<Texture>(7002);
    material->GetSavedProperties().m_TexEnvs[first].m_Texture = PPtr<Texture>(7001);
    RecordingFunctor functor;
    PPtrRemapTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&functor);
    material->Transfer(remap);
    std::vector<int32_t> expected = {m_A->GetInstanceID()};
    for (const auto& [id, env] : material->GetSavedProperties().m_TexEnvs)
        expected.push_back(env.m_Texture.GetInstanceID());
    EXPECT_EQ(expected, functor.ids);
    const auto at = [&](int32_t id) { return std::find(functor.ids.begin(), functor.ids.end(), id); };
    EXPECT_LT(at(7001), at(7002));
    dynamic_array<int32_t> collected(kMemLabelTempAlloc);
    material->CollectDependencies(collected);
    EXPECT_EQ(expected, std::vector<int32_t>(collected.begin(), collected.end()));
}

TEST_F(StoredMaterialTest, AStoredLayoutThatDiffersIsReadByFieldNameThroughThePersistentManager)
{
    Material* material = MakeMaterial(m_A);
    material->SetFloat(Id("_Value"), 0.125f);
    material->EnableKeyword("FOG_LINEAR");
    material->SetCustomRenderQueue(2600);
    const std::string path = Write(*material, true, false);
    // The stored tree names the queue field otherwise (a layout of another version): the
    // file no longer matches this build's layout of the class. Its metadata checksum is
    // made again, as a writer of that version would have.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::vector<uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const size_t at = Find(bytes, "m_CustomRenderQueue");
    ASSERT_NE(std::string::npos, at);
    ASSERT_EQ(at, std::string(bytes.begin(), bytes.end()).rfind("m_CustomRenderQueue")) << "named once, in the tree";
    std::memcpy(&bytes[at], "m_CustomRenderOrder", 19);
    const uint32_t metadataSize =
        SerializedFileFormat::ReadBigEndian32(&bytes[SerializedFileFormat::kMetadataSizeOffset]);
    ASSERT_LE(SerializedFileFormat::kHeaderSize + metadataSize, bytes.size());
    const uint32_t crc =
        CRC32Finish(CRC32Update(CRC32Begin(), &bytes[SerializedFileFormat::kHeaderSize], metadataSize));
    for (int i = 0; i < 4; ++i)
        bytes[SerializedFileFormat::kMetadataCRCOffset + static_cast<size_t>(i)] =
            static_cast<uint8_t>(crc >> (24 - 8 * i));
    std::fseek(f, 0, SEEK_SET);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);

    const uint64_t checkedReads = SerializedFile::GetCheckedReadCount();
    Material* loaded = Load(path);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(checkedReads + 1, SerializedFile::GetCheckedReadCount()) << "read with the checked reader";
    EXPECT_FALSE(m_Log.Contains("could not be read"));
    // The field the stored tree lacks keeps its value; the others are found by name.
    EXPECT_EQ(-1, loaded->GetCustomRenderQueue());
    EXPECT_FLOAT_EQ(0.125f, loaded->GetFloat(Id("_Value")));
    EXPECT_STREQ("FOG_LINEAR", loaded->GetShaderKeywords().c_str());
    EXPECT_STREQ("Vorla/A", PPtr<Shader>(loaded->GetShaderInstanceID())->GetName());
}
