// Feeds a damaged stored parts-enemy profile (the asset's script object and its script) to
// the persistent manager, read in file order, then reads every field and runs both resets on
// what was read, through the game's stored-asset harness. With VORLA_FUZZ_WRITE_SEEDS=<folder>
// the start-up writes the seeds there (the defaults, entries and slots, a missing slot).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Game/InGame/enemies/base/PartsEnemyAssets.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/ScriptObjectFile.h"

namespace {

using Game::InGame::PartsEnemyProfile;

struct ProfileSpec
{
    int32_t entries = 0;
    int32_t slots = 0;
    int32_t missingSlot = -1; // this slot is left null
};

void FillProfile(PartsEnemyProfile& profile, const ProfileSpec& spec)
{
    profile.label = tarnic_string_new("profile");
    profile.entries = Array<Ref<PartsEnemyProfile::Entry>>::New(spec.entries);
    for (int32_t i = 0; i < spec.entries; ++i) {
        profile.entries[i] = TarnicNew<PartsEnemyProfile::Entry>();
        profile.entries[i]->kind = i % 5;
        profile.entries[i]->value = 10 + i;
    }
    profile.slots = Array<Ref<PartsEnemyProfile::Slot>>::New(spec.slots);
    for (int32_t i = 0; i < spec.slots; ++i) {
        if (i == spec.missingSlot)
            continue;
        profile.slots[i] = TarnicNew<PartsEnemyProfile::Slot>();
        profile.slots[i]->index = i;
        profile.slots[i]->width = 100 + i;
    }
}

void WriteProfileSeeds(const std::string& folder)
{
    const struct
    {
        const char* name;
        ProfileSpec spec;
    } seeds[] = {
        {"defaults", {}},
        {"entries-and-slots", {6, 3}},
        {"missing-slot", {2, 4, 1}},
    };
    for (const auto& seed : seeds) {
        const ProfileSpec spec = seed.spec;
        if (!GameTests::WriteScriptObjectFile<PartsEnemyProfile>(
                folder + "/" + seed.name, [&](PartsEnemyProfile& profile) { FillProfile(profile, spec); }))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

// Reads every field of what was read and runs both resets, as a tool would.
void PlayProfile(const std::string& path)
{
    GameTests::ReadScriptObjectFile<PartsEnemyProfile>(path, [](PartsEnemyProfile& profile) {
        int64_t sum = int64_t{profile.countA} + profile.countB + profile.selection;
        for (int32_t i = 0; profile.entries && i < profile.entries->GetLength(); ++i)
            if (profile.entries[i])
                sum += profile.entries[i]->value;
        profile.ResetState();
        profile.ResetAll();
        for (int32_t i = 0; profile.slots && i < profile.slots->GetLength(); ++i)
            if (profile.slots[i])
                sum += int64_t{profile.slots[i]->width} + profile.slots[i]->limit;
        if (profile.label)
            sum += profile.label->get_Length();
        (void)sum;
    });
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET({.name = "parts-enemy-profile", .writeSeeds = &WriteProfileSeeds, .play = &PlayProfile});
