// The stage placement tables: the builder's writer against the stage environment's reader.
// The five stages' tables are built from Content/ into text assets listed by the resource
// manager, loaded back through the persistent manager and taken by the reader's checks; bad
// tables are refused with the JSON path of their fault.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/InGame/stage/StageEnvironment.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Scripting/VorlaEngine/TextAsset.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/content/ContentBuild.h"
#include "Tools/data-builder/content/StoredFields.h"
#include "Tools/data-builder/content/TableWriters.h"

namespace {

using Game::InGame::StageEnvironment;
using nlohmann::json;
namespace fs = std::filesystem;

Ref<Array<uint8_t>> ManagedBytes(const std::vector<uint8_t>& bytes)
{
    Ref<Array<uint8_t>> data = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        data[static_cast<int32_t>(i)] = bytes[i];
    return data;
}

} // namespace

TEST(StagePlacementTable, EveryStagesTableIsATextAssetTheReaderTakesWhole)
{
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    AddGameAssembly(GetManagedTestDomainManager());
    std::string pattern = (fs::temp_directory_path() / "vorla-stage-placement-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path data = fs::path(pattern) / "Data";
    fs::create_directories(data);
    std::string error;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(VORLA_CONTENT_FOLDER, &error)) << error;
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    const std::string resources = (data / "resources.assets").string();
    ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(resources.c_str()));
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    GetPersistentManager().GetInstanceIDsLoadedFromPath(resources.c_str(), ids);
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        const std::string name = "stage" + std::to_string(stage) + "_1";
        ::TextAsset* asset = nullptr;
        for (int32_t id : ids) {
            auto* found = dynamic_cast<::TextAsset*>(Object::IDToPointer(id));
            if (found != nullptr && found->GetClassID() == ::TextAsset::kClassID && name == found->GetName())
                asset = found;
        }
        ASSERT_NE(nullptr, asset);
        std::ifstream in(std::string(VORLA_CONTENT_FOLDER) + "/tables/stage/" + name + ".json");
        const json table = json::parse(in);
        Ref<VorlaEngine::TextAsset> managed(static_cast<VorlaEngine::TextAsset*>(GetManagedWrapper(asset)));
        Ref<StageEnvironment> env = TarnicNew<StageEnvironment>();
        LogCapture log(LogCapture::kConsoleSilenced);
        env->SetStageData(managed->get_bytes(), tarnic_string_new(name.c_str()));
        EXPECT_TRUE(log.Problems().empty());
        EXPECT_EQ(static_cast<int32_t>(table["records"].size()), env->checkedRecords);
        // Every record is due at the path's end, none before the first trigger.
        env->progress = 1.0f;
        env->SeekStageData(false);
        EXPECT_EQ(env->checkedRecords, env->readRecord);
        EXPECT_EQ(env->stageDataLength, env->readOffset);
        env->progress = 0;
        env->SeekStageData(false);
        EXPECT_EQ(0, env->readRecord);
    }
    fs::remove_all(pattern);
}

TEST(StagePlacementTable, TheWriterIsTheReadersInverseAndRefusesBadTables)
{
    AddGameAssembly(GetManagedTestDomainManager());
    const json good = json::parse(R"({"format": "stage-placement", "resource": "Stage/stage9_1", "records": [
        {"trigger": 0.25, "kind": 3, "path": 1, "position": [1, 2, 3], "ground": 1, "guns": 1, "children": 2,
         "parts": [{"behaviours": [{"ints": {"0": 7}}, {"floats": {"136": 0.5}}]}, {}]},
        {"trigger": 0, "spawn": 0, "fields": {"ints": {"100": 9}}}]})");
    std::vector<uint8_t> bytes;
    ContentFault fault;
    ASSERT_TRUE(WriteStagePlacementTable(good, &bytes, &fault)) << fault.path << ": " << fault.reason;
    Ref<StageEnvironment> env = TarnicNew<StageEnvironment>();
    env->SetStageData(ManagedBytes(bytes), tarnic_string_new("stage9_1"));
    ASSERT_EQ(2, env->checkedRecords);
    auto at = [&](size_t offset) {
        int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<int32_t>(bytes[offset + i]) << (8 * i);
        return v;
    };
    const size_t r0 = 20, behaviours = r0 + 184 + 2 * 16, r1 = behaviours + 2 * 140;
    const struct
    {
        size_t offset;
        int32_t value;
    } fields[] = {{r0 + 8, 1},     {r0 + 16, 1},  {r0 + 80, 2},  {r0 + 116, 3},      {r0 + 148, 1},
                  {r0 + 160, 1},   {r0 + 176, 2}, {r0 + 180, 2}, {r0 + 184 + 12, 2}, {r0 + 200 + 12, 0},
                  {behaviours, 7}, {r1 + 8, 0},   {r1 + 16, -1}, {r1 + 100, 9},      {r1 + 176, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(f.value, at(f.offset)) << "byte " << f.offset;
    EXPECT_EQ(r1 + 184, bytes.size());

    const struct
    {
        const char* table;
        const char* path;
    } bad[] = {
        {R"({"recordSize": 100, "records": []})", "/recordSize"},
        {R"({"behaviourSize": 139, "records": []})", "/behaviourSize"},
        {R"({"records": [{"trigger": 0.5}, {"trigger": 0.25}]})", "/records/1/trigger"},
        {R"({"records": [{"trigger": 1.5}]})", "/records/0/trigger"},
        {R"({"records": [{"kind": 4294967296}]})", "/records/0/kind"},
        {R"({"records": [{"parts": [{"behaviours": [{"ints": {"138": 1}}]}]}]})",
         "/records/0/parts/0/behaviours/0/ints/138"},
        {R"({"records": [{"position": [1, 2]}]})", "/records/0/position"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.table);
        ContentFault refused;
        std::vector<uint8_t> out;
        EXPECT_FALSE(WriteStagePlacementTable(json::parse(c.table), &out, &refused));
        EXPECT_EQ(c.path, refused.path);
    }
}
