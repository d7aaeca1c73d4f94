#include <gtest/gtest.h>

#include <limits>

#include <string>

#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/save/tests/SaveTestSupport.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/testing/LogCapture.h"

using Game::FileStore;
using Game::SaveData;
using namespace SaveTests;

namespace {

constexpr uint64_t kLocalBit = uint64_t(1) << 63;

bool IsLocalDateTime(int64_t value)
{
    return (static_cast<uint64_t>(value) & kLocalBit) != 0 && (static_cast<uint64_t>(value) & ~kLocalBit) != 0;
}

int32_t Save(Ref<FileStore> store, Ref<SaveData> record)
{
    Ref<CallbackProbe> probe = TarnicNew<CallbackProbe>();
    store->Save(Ref<Game::IFileStoreItem>(record.Get()), probe->Make(), false);
    return probe->m_Code;
}

} // namespace

TEST(SaveData, ANewRecordHoldsTheResetValues)
{
    Ref<SaveData> d = TarnicNew<SaveData>();
    EXPECT_FLOAT_EQ(0.4f, d->musicVolume);
    EXPECT_FLOAT_EQ(0.5f, d->seVolume);
    EXPECT_FLOAT_EQ(0.8f, d->voiceVolume);
    EXPECT_TRUE(d->musicOn && d->voiceOn && d->seOn);
    EXPECT_EQ(1, d->stage);
    EXPECT_EQ(1, d->menuStage);
    EXPECT_EQ(0, d->playMode[0]);
    EXPECT_EQ(1, d->qualityLevel);
    EXPECT_TRUE(d->gameOption && d->optionFlag1 && d->optionFlag2);
    EXPECT_FALSE(d->fireOption);
    EXPECT_FALSE(d->filePath);
    EXPECT_EQ(256, d->flags->GetLength());
    EXPECT_EQ(2, d->playCounts->GetLength());
    EXPECT_TRUE(IsLocalDateTime(d->createdAt));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(0.0, d->bestMode0[i]);
        EXPECT_EQ(0.0, d->bestMode1[i]);
        EXPECT_EQ(0.0, d->bestMode2[i]);
        EXPECT_TRUE(IsLocalDateTime(d->bestMode0Time[i]));
        EXPECT_TRUE(IsLocalDateTime(d->bestMode1Time[i]));
        EXPECT_TRUE(IsLocalDateTime(d->bestMode2Time[i]));
    }
    EXPECT_EQ(2, d->GetVersion());
    EXPECT_TRUE(d->IsEncrypted());
    EXPECT_FALSE(d->KeepsBackup());
    EXPECT_EQ(std::string(SaveData::kFormatTag), tarnic_string_to_utf8(d->GetFormatTag().Get()));
    EXPECT_EQ(PersistentFolder() + "/save.dat", tarnic_string_to_utf8(d->GetFilePath().Get()));
    EXPECT_EQ(d->filePath.Get(), d->GetPath().Get());
}

TEST(SaveData, BestsAndResets)
{
    Ref<SaveData> d = TarnicNew<SaveData>();
    d->bestMode0Time[0] = 5;
    d->SetBest(0, 0);
    EXPECT_EQ(0.0, d->bestMode0[0]);
    EXPECT_EQ(5, d->bestMode0Time[0]);
    d->SetBest(0, 1500);
    EXPECT_EQ(1500.0, d->bestMode0[0]);
    EXPECT_TRUE(IsLocalDateTime(d->bestMode0Time[0]));
    const int64_t setAt = d->bestMode0Time[0];
    d->SetBest(0, 1400);
    EXPECT_EQ(1500.0, d->bestMode0[0]);
    EXPECT_EQ(setAt, d->bestMode0Time[0]);
    EXPECT_EQ(1500, d->GetBest(0));
    d->bestMode1[0] = 99.9;
    EXPECT_EQ(99, d->GetBest(1));
    d->bestMode2[0] = 7;
    EXPECT_EQ(0, d->GetBest(2));
    d->SetBest(2, 10000);
    EXPECT_EQ(7.0, d->bestMode2[0]);
    // The current stage picks the entry.
    d->stage = 3;
    d->SetBest(1, 42);
    EXPECT_EQ(42.0, d->bestMode1[2]);
    EXPECT_EQ(42, d->GetBest(1));

    d->filePath = S("kept");
    d->settingsChanged = true;
    d->selection = 3;
    d->optionScale = 0.7f;
    d->musicVolume = 0.1f;
    d->ResetSound();
    EXPECT_FLOAT_EQ(0.7f, d->optionScale);
    EXPECT_FLOAT_EQ(0.4f, d->musicVolume);
    d->qualityLevel = 3;
    d->controlMode = 2;
    d->flags[4] = true;
    d->playCounts[1] = 9;
    d->Reset();
    EXPECT_EQ("kept", tarnic_string_to_utf8(d->filePath.Get()));
    EXPECT_TRUE(d->settingsChanged);
    EXPECT_EQ(3, d->selection);
    EXPECT_EQ(1, d->stage);
    EXPECT_EQ(1, d->qualityLevel);
    EXPECT_EQ(0, d->controlMode);
    EXPECT_FALSE(d->flags[4]);
    EXPECT_EQ(0, d->playCounts[1]);
    EXPECT_EQ(0.0, d->bestMode1[2]);
    EXPECT_FLOAT_EQ(1.0f, d->optionScale);
}

TEST(SaveData, EveryFieldRoundTripsASaveAndLoad)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    Ref<SaveData> d = TarnicNew<SaveData>();
    d->GetFilePath();
    d->settingsChanged = true;
    d->selection = 3;
    d->musicOn = false;
    d->voiceOn = false;
    d->seOn = false;
    d->musicVolume = 0.125f;
    d->seVolume = 0.25f;
    d->voiceVolume = 0.375f;
    d->optionScale = 0.75f;
    d->fireOption = true;
    d->optionLevel = 0.6f;
    d->gameOption = false;
    d->controlMode = 2;
    d->optionFlag1 = false;
    d->optionFlag2 = false;
    d->qualityLevel = 3;
    for (int i = 0; i < 256; i += 3)
        d->flags[i] = true;
    d->createdAt = static_cast<int64_t>(kLocalBit | 637000000000000001ull);
    d->gameOverCount = 77;
    d->stage = 4;
    d->menuStage = 5;
    d->playMode[0] = 1;
    for (int i = 0; i < 5; ++i) {
        d->bestMode0[i] = 1000.5 + i;
        d->bestMode1[i] = 2000.25 + i;
        d->bestMode2[i] = -3.0 - i;
        d->bestMode0Time[i] = 100 + i;
        d->bestMode1Time[i] = 200 + i;
        d->bestMode2Time[i] = INT64_MIN + i;
    }
    d->playCounts[0] = 12;
    d->playCounts[1] = 34;
    ASSERT_EQ(1, Save(store, d));

    Ref<SaveData> e;
    ASSERT_EQ(10, LoadRecord(store, tarnic_string_to_utf8(d->filePath.Get()), &e));
    ASSERT_TRUE(e);
    EXPECT_EQ(tarnic_string_to_utf8(d->filePath.Get()), tarnic_string_to_utf8(e->filePath.Get()));
    EXPECT_EQ(d->settingsChanged, e->settingsChanged);
    EXPECT_EQ(d->selection, e->selection);
    EXPECT_EQ(d->musicOn, e->musicOn);
    EXPECT_EQ(d->voiceOn, e->voiceOn);
    EXPECT_EQ(d->seOn, e->seOn);
    EXPECT_EQ(d->musicVolume, e->musicVolume);
    EXPECT_EQ(d->seVolume, e->seVolume);
    EXPECT_EQ(d->voiceVolume, e->voiceVolume);
    EXPECT_EQ(d->optionScale, e->optionScale);
    EXPECT_EQ(d->fireOption, e->fireOption);
    EXPECT_EQ(d->optionLevel, e->optionLevel);
    EXPECT_EQ(d->gameOption, e->gameOption);
    EXPECT_EQ(d->controlMode, e->controlMode);
    EXPECT_EQ(d->optionFlag1, e->optionFlag1);
    EXPECT_EQ(d->optionFlag2, e->optionFlag2);
    EXPECT_EQ(d->qualityLevel, e->qualityLevel);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(d->flags[i], e->flags[i]) << i;
    EXPECT_EQ(d->createdAt, e->createdAt);
    EXPECT_EQ(d->gameOverCount, e->gameOverCount);
    EXPECT_EQ(d->stage, e->stage);
    EXPECT_EQ(d->menuStage, e->menuStage);
    EXPECT_EQ(d->playMode[0], e->playMode[0]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d->bestMode0[i], e->bestMode0[i]);
        EXPECT_EQ(d->bestMode1[i], e->bestMode1[i]);
        EXPECT_EQ(d->bestMode2[i], e->bestMode2[i]);
        EXPECT_EQ(d->bestMode0Time[i], e->bestMode0Time[i]);
        EXPECT_EQ(d->bestMode1Time[i], e->bestMode1Time[i]);
        EXPECT_EQ(d->bestMode2Time[i], e->bestMode2Time[i]);
    }
    EXPECT_EQ(12, e->playCounts[0]);
    EXPECT_EQ(34, e->playCounts[1]);
}

TEST(SaveData, FieldsOutOfRangeLoadAsTheirDefaultsWithAWarning)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    struct
    {
        const char* field;
        void (*set)(SaveData&);
        bool (*isDefault)(SaveData&);
    } const cases[] = {
        {"selection", [](SaveData& d) { d.selection = 7; }, [](SaveData& d) { return d.selection == 0; }},
        {"stage", [](SaveData& d) { d.stage = 6; }, [](SaveData& d) { return d.stage == 1; }},
        {"menuStage", [](SaveData& d) { d.menuStage = 0; }, [](SaveData& d) { return d.menuStage == 1; }},
        {"playMode[0]", [](SaveData& d) { d.playMode[0] = 2; }, [](SaveData& d) { return d.playMode[0] == 0; }},
        {"qualityLevel", [](SaveData& d) { d.qualityLevel = -1; }, [](SaveData& d) { return d.qualityLevel == 1; }},
        {"controlMode", [](SaveData& d) { d.controlMode = 3; }, [](SaveData& d) { return d.controlMode == 0; }},
        // Floats: clamped into their range, a value that is not a number takes the new record's.
        {"musicVolume", [](SaveData& d) { d.musicVolume = std::numeric_limits<float>::quiet_NaN(); },
         [](SaveData& d) { return d.musicVolume == 0.4f; }},
        {"seVolume", [](SaveData& d) { d.seVolume = 1e30f; }, [](SaveData& d) { return d.seVolume == 1.0f; }},
        {"voiceVolume", [](SaveData& d) { d.voiceVolume = -0.5f; }, [](SaveData& d) { return d.voiceVolume == 0.0f; }},
        {"optionScale", [](SaveData& d) { d.optionScale = -std::numeric_limits<float>::infinity(); },
         [](SaveData& d) { return d.optionScale == 0.5f; }},
        {"optionLevel", [](SaveData& d) { d.optionLevel = std::numeric_limits<float>::quiet_NaN(); },
         [](SaveData& d) { return d.optionLevel == 1.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Ref<SaveData> d = TarnicNew<SaveData>();
        d->GetFilePath();
        d->gameOverCount = 5;
        c.set(*d.Get());
        ASSERT_EQ(1, Save(store, d));
        LogCapture log;
        Ref<SaveData> e;
        ASSERT_EQ(10, LoadRecord(store, tarnic_string_to_utf8(d->filePath.Get()), &e));
        ASSERT_TRUE(e);
        EXPECT_TRUE(c.isDefault(*e.Get()));
        EXPECT_EQ(5, e->gameOverCount);
        int warnings = 0;
        for (const std::string& message : log.messages)
            warnings += message.find(std::string("the loaded ") + c.field + " ") != std::string::npos;
        EXPECT_EQ(1, warnings);
    }
}
