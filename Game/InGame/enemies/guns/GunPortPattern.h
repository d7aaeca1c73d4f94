// Game.InGame.GunPortPattern and Game.InGame.GUN_PORT: one fire pattern of a gun-port turret
// as the stage data stores it (140 bytes, little-endian), and one gun-port group of a turret
// (a vertical offset and the muzzle points, authored on the turret's prefab).
//
// The reader takes a record only from a span of at least 140 bytes; nothing is checked
// there: the set checks the values where it uses them (GunPortSet::Configure). Plain data,
// no allocation. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

struct GunPortPattern
{
    static constexpr int32_t kSize = 140;

    int32_t type;          // 0 off, 1 bullets, 2 shootable projectiles, 3 glide-and-aim ring
    int32_t stageMask;     // starts only while the owner's state shares a bit
    int32_t row;           // projectile-table row
    int32_t portIndex;     // index into the turret's port groups
    float baseAngle;       // degrees
    int32_t initialDelay;  // frames
    int32_t waitNotBusy;   // 0: busy while waiting for the first shot
    int32_t muzzleEffects; // > 0: muzzle effects
    int32_t shotsPerVolley;
    int32_t shotInterval; // frames
    float speedPerShot;
    float stepPerShot;
    int32_t countPerShot;
    float turnPerShot;
    int32_t turnTurretPerShot;
    int32_t volleysPerBurst;
    int32_t volleyPause; // frames
    float speedPerVolley;
    float stepPerVolley;
    int32_t countPerVolley;
    float turnPerVolley;
    int32_t turnTurretPerVolley;
    int32_t maxBursts; // <= 0 unlimited
    float turnPerBurst;
    int32_t turnTurretPerBurst;
    float speed;        // hundredths
    float acceleration; // hundredths
    int32_t bulletsPerFan;
    float fanStep;
    float glideDistance;
    int32_t glideTime; // frames
    int32_t holdTime;  // frames
    float pointStep;   // degrees between the port's points
    int32_t aimAtPlayer;
    float spread; // degrees, plus or minus

    // The record at `offset` of the span; false (record untouched) when fewer than 140 bytes
    // remain there.
    static bool Read(const uint8_t* data, size_t size, size_t offset, GunPortPattern& out);
    // The record as stored (for the data builder's tests and the fuzz seeds).
    void Write(uint8_t* out) const;
};

static_assert(sizeof(GunPortPattern) == GunPortPattern::kSize, "the record is read field by field");

// One gun-port group: its muzzles relative to the turret, and a height added to each.
class GUN_PORT final : public System::Object
{
    TARNIC_CLASS(GUN_PORT, System::Object)

    float offsetY;
    Ref<Array<VorlaEngine::Vector3>> points;
};

} // namespace Game::InGame
