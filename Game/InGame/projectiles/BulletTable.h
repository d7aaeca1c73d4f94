// Game.InGame.BulletTable: the projectile rows of the game, 30 of them (enemy bullets and
// the player's shots alike), each with its animation frames, and the five vanish
// animations by colour type. A scene component: Awake moves the scene's entries into the
// arrays and publishes the table through the static accessors; projectiles keep a
// reference to their row for the table's whole life. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
} // namespace VorlaEngine

namespace Game::InGame {

// One row, a plain stored record.
class BulletDef final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(BulletDef, System::Object)

    static constexpr int32_t kCircle = 0;

    BulletDef();

    float spinSpeed; // degrees per second; below 0.00001 in size the projectile faces its way
    bool followsOwner;
    int32_t colorType; // 0-4: glow colour, vanish animation and muzzle flash
    int32_t shape;     // 0 circle of `radius`, else a box of `boxSize` turned with the projectile
    float radius;
    VorlaEngine::Vector2 boxSize;
    int32_t group; // the collision group of its collider
    bool muzzleFlash;
    int32_t contactDamage;
    float muzzleOffset;
    int32_t frameTicks; // the sprite advances after frameTicks + 1 updates
};

class BulletTable final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(BulletTable, VorlaEngine::ScriptBehaviour)

    typedef Array<Ref<VorlaEngine::Sprite>> SpriteList;

    static constexpr int32_t kRowCount = 30;
    static constexpr int32_t kVanishCount = 5;

    // A stored row and its frames; the label is the scene's, unread.
    class DefinitionEntry final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(DefinitionEntry, System::Object)
        DefinitionEntry() = default;
        Ref<System::String> label;
        Ref<BulletDef> definition;
        Ref<SpriteList> sprites;
    };
    class VanishEntry final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(VanishEntry, System::Object)
        VanishEntry() = default;
        Ref<System::String> label;
        Ref<SpriteList> sprites;
    };

    struct Statics
    {
        Ref<BulletTable> instance;
    };
    static Statics& GetStatics();

    BulletTable();

    // Of the published table; null when none is.
    static Ref<Array<Ref<BulletDef>>> GetDefinitions();
    static Ref<Array<Ref<SpriteList>>> GetSpriteLists();
    static Ref<Array<Ref<SpriteList>>> GetVanishSpriteLists();

    // Builds the arrays and publishes the table; a second table is destroyed at once, and
    // too few entries leave it unpublished with an error.
    void Awake();
    // Unpublishes the table when it is the one in use.
    void OnDestroy();

    Ref<System::Collections::Generic::List<Ref<DefinitionEntry>>> definitionEntries;
    Ref<System::Collections::Generic::List<Ref<VanishEntry>>> vanishEntries;
    Ref<Array<Ref<BulletDef>>> definitions;
    Ref<Array<Ref<SpriteList>>> spriteLists;
    Ref<Array<Ref<SpriteList>>> vanishSpriteLists;
};

// Logs a projectile row a table does not give: "<owner>: no projectile row <row> (rows 0-29 of
// a published table)".
void LogMissingProjectileRow(const char* owner, int32_t row);

} // namespace Game::InGame
