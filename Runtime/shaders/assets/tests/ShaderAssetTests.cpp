// Shader assets on a recording device: the conversion of texts (fallbacks, used passes,
// render state), the program entries of stored blobs (one table of cases, damaged ones
// included) and the asset's life: load through the persistent manager, write back, failed
// texts, shadow-caster passes and the pending fix-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/assets/ShaderConversion.h"
#include "Runtime/shaders/assets/ShaderLookup.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/parser/ParserStructures.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"

using namespace ShaderDesc;

namespace {
// Remembers the constant buffers announced to the device.
class BufferRecordingDevice : public GfxDeviceRecording
{
public:
    void UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data) override
    {
        buffers.emplace_back(nameID, size);
        (void)data;
    }
    std::vector<std::pair<int32_t, uint32_t>> buffers;
};

const char kPrograms[] = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Files.Open();
        m_Device = VorlaNew<BufferRecordingDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        InitGlobalMaximumShaderLODOnce();
    }
    void TearDown() override
    {
        for (Shader* shader : m_Made)
            DestroySingleObject(shader);
        m_Files.Close();
        SetDefaultRuntimeShader(nullptr);
        ClearPendingShaderFixups();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    // A run-time shader of the text (parsed at once).
    Shader* Make(const std::string& text)
    {
        Shader* shader = NewShader();
        m_Made.push_back(shader);
        shader->SetText(EngineString(text.c_str()));
        return shader;
    }

    RuntimeShader* Convert(const std::string& text, Shader::DependencyList& dependencies, bool baked)
    {
        ParserShader* parsed = nullptr;
        RuntimeShader* runtime =
            ParseShader(text.data(), text.size(), dependencies, baked, parsed, m_Errors, kGfxRendererNull, nullptr);
        DestroyParsedShader(parsed);
        m_Converted.reset(runtime);
        return runtime;
    }

    // "message" of every record, " | " between, "W:" before warnings.
    std::string Messages() const
    {
        std::string out;
        for (const ShaderErrors::Record& record : m_Errors.GetRecords())
            out += std::string(out.empty() ? "" : " | ") + (record.warning ? "W:" : "") + record.message.c_str();
        return out;
    }

    struct RuntimeDeleter
    {
        void operator()(RuntimeShader* shader) const { VorlaDelete(shader, kMemLabelShader); }
    };

    std::string WriteShader(const std::string& text, const dynamic_array<uint8_t>& compressed, uint32_t size,
                            const char* fileName)
    {
        return m_Files.Write(text, compressed, size, fileName);
    }
    Shader* Load(const std::string& path) { return m_Files.Load(path); }

    ConsoleCapture m_Console{ConsoleCapture::kAllOutput};
    StoredShaderFolder m_Files;
    BufferRecordingDevice* m_Device = nullptr;
    std::vector<Shader*> m_Made;
    ShaderErrors m_Errors;
    std::unique_ptr<RuntimeShader, RuntimeDeleter> m_Converted;
};
} // namespace

TEST_F(ShaderAssetTest, FallbacksWarnOrPrintAndABakedLegacyNameIsFoundInTheList)
{
    Shader::DependencyList none(kMemLabelTempAlloc);
    ASSERT_NE(nullptr, Convert(std::string("Shader \"A\" { SubShader { Pass {") + kPrograms + "} } Fallback \"A\" }",
                               none, false));
    EXPECT_EQ("W:can't fallback to the same shader name 'A'", Messages());
    EXPECT_TRUE(m_Converted->fallbackName.empty());

    m_Console.Clear();
    ASSERT_NE(nullptr, Convert(std::string("Shader \"A\" { SubShader { Pass {") + kPrograms + "} } Fallback \"B\" }",
                               none, false));
    EXPECT_NE(std::string::npos, m_Console.Text().find("Shader 'A': fallback shader 'B' not found\n")) << m_Console.Text();

    Shader* legacy = Make(std::string("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass {") + kPrograms + "} } }");
    ASSERT_TRUE(legacy->IsSupported());
    Shader::DependencyList list(kMemLabelTempAlloc);
    list.push_back(PPtr<Shader>(legacy->GetInstanceID()));
    RuntimeShader* baked = Convert(
        std::string("Shader \"A\" { SubShader { Pass {") + kPrograms + "} } Fallback \"Diffuse\" }", list, true);
    ASSERT_NE(nullptr, baked);
    ASSERT_EQ(2u, baked->subShaders.size());
    // The fallback's subshader is a copy sharing its pass.
    EXPECT_EQ(legacy->GetRuntimeShader()->subShaders[0]->passes[0], baked->subShaders[1]->passes[0]);
    EXPECT_EQ(1u, list.size());
    EXPECT_STREQ("Legacy Shaders/Diffuse", GetLegacyShaderName("Diffuse"));
    EXPECT_STREQ("Legacy Shaders/Specular", GetLegacyShaderName(" Glossy"));
    EXPECT_EQ(nullptr, GetLegacyShaderName("Glossy"));
}

TEST_F(ShaderAssetTest, UsePassSharesExactlyNamedPassesOrDiscardsTheSubShader)
{
    Shader* other = Make(std::string("Shader \"Other\" { SubShader { Pass { Name \"Base\"") + kPrograms +
                         "} Pass { Name \"Add\"" + kPrograms + "} } }");
    ASSERT_TRUE(other->IsSupported());
    const Pass* base = other->GetRuntimeShader()->subShaders[0]->passes[0];
    Shader::DependencyList list(kMemLabelTempAlloc);
    list.push_back(PPtr<Shader>(other->GetInstanceID()));
    const std::string own = std::string(" SubShader { Pass { Name \"Own\"") + kPrograms + "} }";

    RuntimeShader* shared = Convert("Shader \"A\" { SubShader { UsePass \"Other/BASE\" }" + own + " }", list, true);
    ASSERT_NE(nullptr, shared);
    ASSERT_EQ(2u, shared->subShaders.size());
    ASSERT_EQ(1u, shared->subShaders[0]->passes.size());
    EXPECT_EQ(base, shared->subShaders[0]->passes[0]);
    EXPECT_EQ(2, base->GetReferenceCount());
    EXPECT_EQ("", Messages());

    const struct
    {
        const char* reference;
        const char* messages;
    } discarded[] = {{"Other/Base", ""},
                     {"NoSlash", "UsePass: unable to separate shader/passname part in 'NoSlash'"},
                     {"/BASE", "UsePass: unable to separate shader/passname part in '/BASE'"},
                     {"Missing/BASE", ""}};
    for (const auto& item : discarded) {
        SCOPED_TRACE(item.reference);
        m_Errors.Clear();
        RuntimeShader* runtime = Convert(
            std::string("Shader \"A\" { SubShader { UsePass \"") + item.reference + "\" }" + own + " }", list, true);
        ASSERT_NE(nullptr, runtime);
        ASSERT_EQ(1u, runtime->subShaders.size());
        EXPECT_EQ("OWN", std::string(runtime->subShaders[0]->passes[0]->name.c_str()));
        EXPECT_EQ(item.messages, Messages());
    }
    // A shader-name part of 256 characters cannot be separated either.
    m_Errors.Clear();
    const std::string longName(256, 'x');
    ASSERT_NE(nullptr,
              Convert("Shader \"A\" { SubShader { UsePass \"" + longName + "/BASE\" }" + own + " }", list, true));
    EXPECT_EQ("UsePass: unable to separate shader/passname part in '" + longName + "/BASE'", Messages());
}

TEST_F(ShaderAssetTest, PassStateAndNothingLeft)
{
    Shader::DependencyList none(kMemLabelTempAlloc);
    RuntimeShader* runtime =
        Convert(std::string("Shader \"A\" { SubShader {"
                            " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Offset 1, 1") +
                    kPrograms + "} Pass { Tags { \"LightMode\" = \"ForwardBase\" } Offset 1, 1 " +
                    "ZTest [_Depth] Lighting On" + kPrograms + "} Pass { Lighting On" + kPrograms + "} } }",
                none, false);
    ASSERT_NE(nullptr, runtime);
    const SubShader& subShader = *runtime->subShaders[0];
    ASSERT_EQ(3u, subShader.passes.size());
    const PassSetup& caster = subShader.passes[0]->setup;
    EXPECT_EQ(0.0f, caster.raster[kRasterValueBias].value);
    EXPECT_EQ(0.0f, caster.raster[kRasterValueSlopeBias].value);
    const PassSetup& forward = subShader.passes[1]->setup;
    EXPECT_EQ(1.0f, forward.raster[kRasterValueBias].value);
    EXPECT_EQ(1.0f, forward.raster[kRasterValueSlopeBias].value);
    EXPECT_EQ(FastPropertyName("_Depth").GetIndex(), forward.depth[kDepthValueFunc].propertyId);
    EXPECT_EQ(GetShaderTagID("ForwardBase"), subShader.passes[1]->tags.at(kTagLightMode));
    EXPECT_EQ(kTagVertex, subShader.passes[2]->tags.at(kTagLightMode));

    // Every subshader discarded: null, with the warning unless the text says Fallback Off.
    m_Errors.Clear();
    EXPECT_EQ(nullptr, Convert("Shader \"A\" { SubShader { UsePass \"Missing/BASE\" } }", none, false));
    EXPECT_EQ("W:Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)", Messages());
    m_Errors.Clear();
    EXPECT_EQ(nullptr, Convert("Shader \"A\" { SubShader { UsePass \"Missing/BASE\" } Fallback Off }", none, false));
    EXPECT_EQ("", Messages());
}

TEST_F(ShaderAssetTest, ProgramEntriesOfStoredBlobs)
{
    const int32_t stereo = FastPropertyName("VorlaStereoEyeIndex").GetIndex();
    const int32_t cb = FastPropertyName("VorlaTestBuffer").GetIndex();
    const struct Case
    {
        const char* name;
        std::function<void(ParserSubProgram&)> configure;
        std::function<void(dynamic_array<uint8_t>&)> damage; // of the vertex entry
        const char* warning;                                 // null for none
        std::function<void(SubProgram&, const BufferRecordingDevice&)> check;
    } cases[] = {
        {"wrong version",
         {},
         [](dynamic_array<uint8_t>& entry) { entry[0] ^= 1; },
         "Failed to load GpuProgram from binary shader data in 'A'.",
         [](SubProgram& variant, const BufferRecordingDevice&) {
             EXPECT_EQ("text vp", std::string(reinterpret_cast<const char*>(variant.AccessSource().data()),
                                              variant.AccessSource().size()));
         }},
        {"keyword count 4294967295",
         {},
         [](dynamic_array<uint8_t>& entry) {
             for (int i = 20; i < 24; ++i)
                 entry[i] = 0xFF;
         },
         "Failed to load GpuProgram from binary shader data in 'A'.",
         {}},
        {"textures",
         [](ParserSubProgram& record) {
             record.AddTextureParameter("_MainTex", 0, 3, 2);
             record.AddTextureParameter("_Other", 1, -1, 4);
         },
         {},
         nullptr,
         [](SubProgram& variant, const BufferRecordingDevice&) {
             const dynamic_array<GpuTextureParameter>& textures = variant.GetParameters()->GetTextureParams();
             ASSERT_EQ(2u, textures.size());
             EXPECT_EQ(3, textures[0].samplerIndex);
             EXPECT_EQ(2, textures[0].dimension);
             EXPECT_EQ(-1, textures[1].samplerIndex);
             EXPECT_EQ(4, textures[1].dimension);
         }},
        {"constant buffers",
         [](ParserSubProgram& record) {
             record.AddConstantBuffer("VorlaTestBuffer", 20);
             record.AddValueParameter("_Tint", 0, 0, 0, 4);
             record.AddConstantBuffer("VorlaStereoEyeIndex", 32);
         },
         {},
         "Expected size of VorlaStereoEyeIndex constant buffer is 16, but found 32 in shader 'A'. Stereo "
         "rendering may not work.",
         [cb, stereo](SubProgram& variant, const BufferRecordingDevice& device) {
             const dynamic_array<GpuConstantBuffer>& buffers = variant.GetParameters()->GetConstantBuffers();
             ASSERT_EQ(2u, buffers.size());
             EXPECT_EQ(32, buffers[0].size);
             EXPECT_EQ(1u, buffers[0].values.size());
             EXPECT_NE(device.buffers.end(),
                       std::find(device.buffers.begin(), device.buffers.end(), std::make_pair(cb, 32u)));
             EXPECT_NE(device.buffers.end(),
                       std::find(device.buffers.begin(), device.buffers.end(), std::make_pair(stereo, 32u)));
         }},
        {"no binding",
         {},
         {},
         nullptr,
         [](SubProgram& variant, const BufferRecordingDevice&) {
             EXPECT_EQ(0, variant.GetChannels().channels[0]);
             EXPECT_EQ(1u, variant.GetChannels().inputMask);
         }},
        {"binding target 40",
         [](ParserSubProgram& record) {
             record.channels.Bind(1, 2, false, nullptr);
             record.channels.Bind(3, 4, false, nullptr);
         },
         [](dynamic_array<uint8_t>& entry) {
             // The first pair (source 1, target 2) follows the five header words, the empty
             // keyword list, the code ("code") and the mask: its target word is at 44.
             entry[44] = 40;
         },
         "Skipped the channel binding (1 to 40) of a compiled shader program: the channels are out of range",
         [](SubProgram& variant, const BufferRecordingDevice&) {
             EXPECT_EQ(-1, variant.GetChannels().channels[2]);
             EXPECT_EQ(3, variant.GetChannels().channels[4]);
         }},
        {"entry past the blob",
         {},
         [](dynamic_array<uint8_t>&) {},
         "Failed to find expected binary shader data in 'A'.",
         {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::vector<dynamic_array<uint8_t>> entries;
        entries.push_back(MakeProgramEntry(5, "code", item.configure));
        entries.push_back(MakeProgramEntry(5, ""));
        if (item.damage)
            item.damage(entries[0]);
        dynamic_array<uint8_t> blob = BuildSubProgramBlob(entries);
        if (std::string(item.name) == "entry past the blob")
            blob[8] = 0xF0; // entry 0's size
        m_Device->buffers.clear();
        LogCapture log;
        Shader* shader = Load(WriteShader(OnePassShader("A"), CompressSubProgramBlob(blob),
                                          static_cast<uint32_t>(blob.size()), item.name));
        ASSERT_NE(nullptr, shader);
        EXPECT_FALSE(shader->HasSubProgramBlob());
        if (item.warning != nullptr)
            EXPECT_TRUE(log.Contains(item.warning)) << (log.messages.empty() ? "" : log.messages[0]);
        else
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        ASSERT_TRUE(shader->IsSupported());
        const Program* vertex = FirstPass(*shader)->setup.GetProgram(kPassStageVertex);
        ASSERT_NE(nullptr, vertex);
        ASSERT_EQ(1u, vertex->GetSubProgramCount());
        if (item.check)
            item.check(*vertex->GetSubProgramAt(0), *m_Device);
    }
}

TEST_F(ShaderAssetTest, DamagedBlobsAreDroppedAndTheShaderLoads)
{
    const std::vector<dynamic_array<uint8_t>> entries = {MakeProgramEntry(5, "code"), MakeProgramEntry(5, "")};
    const dynamic_array<uint8_t> blob = BuildSubProgramBlob(entries);
    const dynamic_array<uint8_t> compressed = CompressSubProgramBlob(blob);
    const struct
    {
        const char* name;
        uint32_t storedSize;
        const char* warning;
    } cases[] = {{"short", static_cast<uint32_t>(blob.size()) + 8, "do not decompress to the stored"},
                 {"huge", static_cast<uint32_t>(compressed.size()) * 256, "does not fit their data"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        LogCapture log;
        Shader* shader = Load(WriteShader(OnePassShader("A"), compressed, item.storedSize, item.name));
        ASSERT_NE(nullptr, shader);
        EXPECT_TRUE(log.Contains(item.warning));
        // The text records apply: both blob entries are missing now.
        EXPECT_TRUE(log.Contains("Failed to find expected binary shader data in 'A'."));
        EXPECT_TRUE(shader->IsSupported());
    }
}

TEST_F(ShaderAssetTest, AStoredShaderWritesNoBlobBack)
{
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees ? "with type trees" : "plain");
        LogCapture log;
        std::vector<dynamic_array<uint8_t>> entries;
        entries.push_back(MakeProgramEntry(5, "code"));
        entries.push_back(MakeProgramEntry(5, ""));
        Shader* shader = Load(m_Files.Write(OnePassShader("A"), entries, typeTrees ? "typed" : "plain", 1, typeTrees));
        ASSERT_NE(nullptr, shader);
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        EXPECT_STREQ("A", shader->GetName());
        EXPECT_EQ("A", std::string(shader->GetScriptClassName().c_str()));
        EXPECT_EQ("code",
                  std::string(reinterpret_cast<const char*>(
                                  FirstPass(*shader)->setup.GetProgram(1)->GetSubProgramAt(0)->AccessSource().data()),
                              4));
        const dynamic_array<uint8_t> written = WriteLayout(*shader);
        ASSERT_GE(written.size(), 16u);
        // decompressedSize 0, an empty blob, no dependencies, baked.
        const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        EXPECT_EQ(0, std::memcmp(expected, written.data() + written.size() - 16, 16));
        EXPECT_TRUE(shader->IsBaked()); // every written shader says so
    }
}

TEST_F(ShaderAssetTest, UnusableTextsAndShadowCasters)
{
    Shader* shader = Make("Shader \"Broken\" { SubShader { UsePass \"Missing/BASE\" } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_NE(std::string::npos,
              m_Console.Text().find("WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n"))
        << m_Console.Text();
    EXPECT_TRUE(
        shader->SetText(EngineString((std::string("Shader \"Fixed\" { SubShader { Pass {") + kPrograms +
                                      "} Pass { Tags { \"LightMode\" = \"ShAdOwCaStEr\" }" + kPrograms + "} } }")
                                         .c_str())));
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_STREQ("Fixed", shader->GetName());
    int32_t index = -1;
    EXPECT_EQ(shader->GetRuntimeShader()->subShaders[0]->passes[1], shader->GetShadowCasterPass());
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetShadowCasterPassForSubShader(0, index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(-1, shader->FindSubShaderWithTagValue(GetShaderTagID("RenderType"), GetShaderTagID("Opaque")));
}

TEST_F(ShaderAssetTest, ARecheckWithoutUsableSubShadersEndsOnTheDefaultModel)
{
    Shader* error = Make(std::string("Shader \"Error\" { SubShader { Pass {") + kPrograms + "} } }");
    SetDefaultRuntimeShader(error->GetRuntimeShader());
    Shader* shader = Make(std::string("Shader \"A\" { SubShader { Pass {") + kPrograms + "} } SubShader { Pass {" +
                          kPrograms + "} } }");
    ASSERT_TRUE(shader->IsSupported());
    for (SubShader* subShader : shader->GetRuntimeShader()->subShaders)
        subShader->passes[0]->setup.unsupported = true;
    ScheduleShaderForSubShaderRecheck(shader);
    ProcessPendingShaderFixups();
    EXPECT_FALSE(HasPendingShaderFixups());
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(error->GetRuntimeShader(), shader->GetRuntimeShader());
    // The error shader destroys its model at the end; the other one lets go of it.
    shader->UseNoRuntimeShaderIf(error->GetRuntimeShader());
    SetDefaultRuntimeShader(nullptr);
}

TEST(SubProgramBlob, EntriesRoundTripAndTheTableIsChecked)
{
    ParserSubProgram record;
    record.gpuProgramType = 4;
    record.SetKeywords({EngineString("VORLA_BLOB_A"), EngineString("VORLA_BLOB_B")});
    record.code.AssignRange(reinterpret_cast<const uint8_t*>("abcde"), reinterpret_cast<const uint8_t*>("abcde") + 5);
    record.channels.Bind(7, 6, false, nullptr);
    record.AddValueParameter("_Outside", 3, 0, 1, 2);
    record.AddConstantBuffer("VorlaBlobBuffer", 48);
    record.AddMatrixParameter("_Inside", 16, 2, 0, 4);
    record.AddConstantBufferBinding("VorlaBlobBuffer", 5);
    record.AddBufferParameter("_Data", 2);
    dynamic_array<uint8_t> entry(kMemLabelTempAlloc);
    WriteSubProgramRecord(record, entry);
    EXPECT_EQ(4, PeekSubProgramType(entry.data(), entry.size()));

    std::unique_ptr<ParserSubProgram> read(ReadSubProgramRecord(entry.data(), entry.size()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2, read->keywords.Count());
    EXPECT_TRUE(read->keywords.IsEnabled(GetShaderKeywordIndex("VORLA_BLOB_B")));
    EXPECT_EQ("abcde", std::string(reinterpret_cast<const char*>(read->code.data()), read->code.size()));
    EXPECT_EQ(7, read->channels.sources[6]);
    EXPECT_EQ(1 << 6, read->channels.boundTargets);
    ASSERT_EQ(1u, read->valueParams.size());
    EXPECT_EQ(2, read->valueParams[0].columns);
    ASSERT_EQ(1u, read->constantBuffers.size());
    EXPECT_EQ(48, read->constantBuffers[0].size);
    ASSERT_EQ(1u, read->constantBuffers[0].matrixParams.size());
    EXPECT_EQ(2, read->constantBuffers[0].matrixParams[0].arraySize);
    ASSERT_EQ(1u, read->constantBufferBindings.size());
    EXPECT_EQ(5, read->constantBufferBindings[0].bindIndex);
    ASSERT_EQ(1u, read->bufferParams.size());

    // Every cut of the entry fails the read.
    for (size_t size = 0; size < entry.size(); ++size)
        EXPECT_EQ(nullptr, std::unique_ptr<ParserSubProgram>(ReadSubProgramRecord(entry.data(), size))) << size;
    entry[0] ^= 1;
    EXPECT_EQ(0, PeekSubProgramType(entry.data(), entry.size()));

    const uint8_t* at = nullptr;
    uint32_t size = 0;
    const dynamic_array<uint8_t> blob = BuildSubProgramBlob({entry});
    EXPECT_TRUE(GetSubProgramBlobEntry(blob.data(), blob.size(), 0, at, size));
    EXPECT_EQ(blob.data() + 12, at);
    EXPECT_EQ(entry.size(), size);
    EXPECT_FALSE(GetSubProgramBlobEntry(blob.data(), blob.size(), 1, at, size));
    const struct
    {
        uint32_t count, offset, size;
    } damaged[] = {{0x20000000u, 12, 4}, {1, 0xFFFFFFF0u, 0x20}, {1, 12, 0xFFFFFFFFu}, {1, 13, 4}};
    for (const auto& table : damaged) {
        const uint32_t words[4] = {table.count, table.offset, table.size, 0};
        EXPECT_FALSE(GetSubProgramBlobEntry(reinterpret_cast<const uint8_t*>(words), sizeof(words), 0, at, size))
            << table.count << " " << table.offset << " " << table.size;
        EXPECT_EQ(nullptr, at);
    }
}
