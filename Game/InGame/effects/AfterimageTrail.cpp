#include "Game/InGame/effects/AfterimageTrail.h"

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

AfterimageTrail::AfterimageTrail()
    : point(0, 0, 0), distance(0), fromColor(200 / 255.0f, 0, 1, 192 / 255.0f), toColor(0, 0, 0, 0), duration(0.4f)
{
}

void AfterimageTrail::Restart(Vector3 at)
{
    point = at;
    distance = 0;
}

int32_t AfterimageTrail::Advance(Vector3 movement, float spacing, bool hold, Ref<VorlaEngine::Sprite> sprite,
                                 float scale)
{
    if (!(spacing > 0))
        return 0;
    Vector3 d(movement.x, 0, movement.z);
    const float length = MathUtil::LengthXZ(d);
    if (!(length > 1e-6f))
        return 0;
    MathUtil::NormalizeXZ(d);
    distance += length;
    int32_t placed = 0;
    Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
    while (distance > spacing) {
        distance -= spacing;
        point = point + d * spacing;
        if (hold)
            break;
        Ref<Actor> item;
        const bool taken = parent ? pool && pool->SpawnWithParent(kRow, parent, item, point.x, point.y, point.z)
                                  : pool && pool->Spawn(kRow, item, point.x, point.y, point.z);
        if (!taken)
            continue;
        SpritePart* copy = TarnicIsInst<SpritePart>(item.Get());
        if (copy == nullptr) {
            item->Release();
            continue;
        }
        copy->ShowAndFade(sprite, kEasing, fromColor, toColor, duration);
        // The copies lie in the field plane, facing the camera that looks down on it.
        copy->SetLocalRotation(VorlaEngine::Quaternion::Euler(90, 0, 0));
        if (scale > 0)
            copy->SetLocalScale(scale, scale, scale);
        ++placed;
    }
    return placed;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::AfterimageTrail, "Game.InGame", "AfterimageTrail", [](TarnicClassBuilder& b) {
    typedef Game::InGame::AfterimageTrail C;
    b.Field("parent", &C::parent, kTarnicFieldPrivate);
    TARNIC_FIELD(b, C, point);
    TARNIC_FIELD(b, C, distance);
    TARNIC_FIELD(b, C, fromColor);
    TARNIC_FIELD(b, C, toColor);
    TARNIC_FIELD(b, C, duration);
})
