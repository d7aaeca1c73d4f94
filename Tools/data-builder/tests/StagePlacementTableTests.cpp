// The stage placement tables: the builder's writer against the stage environment's reader.
// The five stages' tables are built from Content/ into text assets listed by the resource
// manager, loaded back through the persistent manager and taken by the reader's checks; bad
// tables are refused with the JSON path of their fault.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
         "parts": [{"behaviours": [{"ints": {"0": 7, "8": 29}}, {"floats": {"136": 0.5}}]}, {}]},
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
    } fields[] = {{r0 + 8, 1},        {r0 + 16, 1},       {r0 + 80, 2},    {r0 + 116, 3},
                  {r0 + 148, 1},      {r0 + 160, 1},      {r0 + 176, 2},   {r0 + 180, 2},
                  {r0 + 184 + 12, 2}, {r0 + 200 + 12, 0}, {behaviours, 7}, {behaviours + 8, 29},
                  {r1 + 8, 0},        {r1 + 16, -1},      {r1 + 100, 9},   {r1 + 176, 0}};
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
        // A behaviour entry is a gun-port pattern: its projectile row names a row of the bullet
        // table, and its integers are not written as floats (whose bits the pattern would read).
        {R"({"records": [{"parts": [{"behaviours": [{"ints": {"0": 1, "8": 30}}]}]}]})",
         "/records/0/parts/0/behaviours/0/ints/8"},
        {R"({"records": [{"parts": [{}, {"behaviours": [{}, {"ints": {"8": -1}}]}]}]})",
         "/records/0/parts/1/behaviours/1/ints/8"},
        {R"({"records": [{}, {"parts": [{"behaviours": [{"ints": {"0": 1}, "floats": {"8": 2.0}}]}]}]})",
         "/records/1/parts/0/behaviours/0/floats/8"},
        {R"({"records": [{"parts": [{"behaviours": [{"ints": {"8": 3}, "floats": {"12": 150.0}}]}]}]})",
         "/records/0/parts/0/behaviours/0/floats/12"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.table);
        ContentFault refused;
        std::vector<uint8_t> out;
        EXPECT_FALSE(WriteStagePlacementTable(json::parse(c.table), &out, &refused));
        EXPECT_EQ(c.path, refused.path);
    }
}

namespace {

json ReadContent(const std::string& file)
{
    std::ifstream in(std::string(VORLA_CONTENT_FOLDER) + "/" + file);
    return json::parse(in);
}

int32_t IntField(const json& entry, const char* offset)
{
    return entry.contains("ints") && entry["ints"].contains(offset) ? entry["ints"][offset].get<int32_t>() : 0;
}

float FloatField(const json& entry, const char* offset)
{
    return entry.contains("floats") && entry["floats"].contains(offset) ? entry["floats"][offset].get<float>() : 0;
}

} // namespace

// Every record of the five stages names an enemy-pool row that has a prefab; the general
// enemy's records (the type A prefabs) are ones it can fight with: hit points, a body at full
// scale, field enemies on the field plane within its sides and near enough above its top to come
// on (the far-off test removes one beyond 116.8 at once), and turret patterns the gun-port set
// takes (types 0-3, projectile rows 0-29, a port group the prefab has).
TEST(StagePlacementTable, EveryRecordNamesAPooledPrefabItsTypeAEnemyCanFightWith)
{
    const json pool = ReadContent("tables/enemy-pool.json")["objects"][0]["entries"];
    const std::string typeAScript = "prefabs/enemies/scripts.json#2";
    for (int stage = 1; stage <= 5; ++stage) {
        const json table = ReadContent("tables/stage/stage" + std::to_string(stage) + "_1.json");
        int32_t typeARecords = 0;
        for (size_t i = 0; i < table["records"].size(); ++i) {
            const json& r = table["records"][i];
            SCOPED_TRACE("stage " + std::to_string(stage) + " record " + std::to_string(i));
            const int32_t kind = r["kind"].get<int32_t>();
            ASSERT_TRUE(kind >= 0 && static_cast<size_t>(kind) < pool.size());
            ASSERT_TRUE(pool[kind]["object"].is_object()) << "row " << kind << " has no prefab";
            std::string ref = pool[kind]["object"]["ref"].get<std::string>();
            const json prefab = ReadContent(ref.substr(0, ref.find('#')))["objects"];
            bool typeA = false;
            int32_t layer = 0;
            size_t portGroups = 0;
            for (const json& o : prefab) {
                if (o["class"] == "GameObject" && o["id"] == 1)
                    layer = o.value("m_Layer", 0);
                if (o["class"] == "ScriptBehaviour" && o["id"] == 3 && o["m_Script"]["ref"] == typeAScript)
                    typeA = true;
                if (o.contains("portGroups"))
                    portGroups = o["portGroups"].size();
            }
            if (!typeA)
                continue;
            ++typeARecords;
            const json& fields = r.value("fields", json::object());
            EXPECT_GT(IntField(fields, "124"), 0) << "hit points";
            EXPECT_EQ(1.0f, FloatField(fields, "108")) << "start scale";
            EXPECT_EQ(1.0f, FloatField(fields, "112")) << "end scale";
            const float trigger = r["trigger"].get<float>();
            EXPECT_TRUE(trigger == 0 || (trigger >= 0.05f && trigger <= 0.9f)) << trigger;
            if (layer == 11) {
                const json& p = r["position"];
                EXPECT_EQ(0.0f, p[1].get<float>());
                EXPECT_LE(std::abs(p[0].get<float>()), 32.0f);
                EXPECT_LT(p[2].get<float>(), 116.8f);
                EXPECT_GT(p[2].get<float>(), -56.8f);
            }
            for (const json& part : r.value("parts", json::array()))
                for (const json& b : part.value("behaviours", json::array())) {
                    EXPECT_TRUE(IntField(b, "0") >= 0 && IntField(b, "0") <= 3);
                    EXPECT_TRUE(IntField(b, "8") >= 0 && IntField(b, "8") <= 29) << "projectile row";
                    EXPECT_TRUE(IntField(b, "12") >= 0 && static_cast<size_t>(IntField(b, "12")) < portGroups);
                    EXPECT_EQ(0, b.contains("floats") && (b["floats"].contains("8") || b["floats"].contains("12")))
                        << "row and port group are integers";
                }
        }
        EXPECT_GE(typeARecords, 20) << "stage " << stage << "'s regular enemies";
    }
}

// Stage 1's turrets fire both pattern kinds of the general enemy (fans, and glide-and-aim
// rings that glide and hold before they turn on the craft); a ring's enemy has no gun of its
// own beside the turret (a busy gun holds the turret's volleys back); stage 2 brings world
// enemies whose own guns are the rebounding and the side-splitting attacks.
TEST(StagePlacementTable, StageOneFiresFansAndGlidingRingsAndStageTwoBringsTheSplittingWorldEnemies)
{
    const json pool = ReadContent("tables/enemy-pool.json")["objects"][0]["entries"];
    std::set<int32_t> types;
    const json stage1 = ReadContent("tables/stage/stage1_1.json");
    for (const json& r : stage1["records"])
        for (const json& part : r.value("parts", json::array()))
            for (const json& b : part.value("behaviours", json::array())) {
                types.insert(IntField(b, "0"));
                if (IntField(b, "0") == 3) {
                    const std::string ref = pool[r["kind"].get<size_t>()]["object"]["ref"].get<std::string>();
                    const json prefab = ReadContent(ref.substr(0, ref.find('#')));
                    for (const json& o : prefab["objects"])
                        EXPECT_FALSE(o.contains("gunPortCount")) << ref << " has a gun beside its turret";
                    EXPECT_GT(FloatField(b, "116"), 0) << "glide distance";
                    EXPECT_GT(IntField(b, "120"), 0) << "glide frames";
                    EXPECT_GT(IntField(b, "124"), 0) << "hold frames";
                    EXPECT_NE(0, IntField(b, "4")) << "stage mask";
                }
            }
    EXPECT_TRUE(types.count(1) && types.count(3));

    std::set<std::string> worldGuns;
    const json stage2 = ReadContent("tables/stage/stage2_1.json");
    for (const json& r : stage2["records"]) {
        const std::string ref = pool[r["kind"].get<size_t>()]["object"]["ref"].get<std::string>();
        const json prefab = ReadContent(ref.substr(0, ref.find('#')))["objects"];
        std::map<int32_t, std::string> scripts;
        int32_t layer = -1;
        for (const json& o : prefab) {
            if (o["class"] == "ScriptAsset")
                scripts[o["id"].get<int32_t>()] = o["m_ClassName"].get<std::string>();
            if (o["class"] == "GameObject" && o["id"] == 1)
                layer = o.value("m_Layer", 0);
        }
        if (layer != 0)
            continue;
        for (const json& o : prefab)
            if (o["class"] == "ScriptBehaviour" && o["m_Script"].is_number() && o.contains("gunPortCount")) {
                worldGuns.insert(scripts[o["m_Script"].get<int32_t>()]);
                EXPECT_EQ(0.0f, r["position"][1].get<float>()) << "on the ground";
            }
    }
    EXPECT_TRUE(worldGuns.count("EnemyBehaviour114") && worldGuns.count("EnemyBehaviour115"));
}
