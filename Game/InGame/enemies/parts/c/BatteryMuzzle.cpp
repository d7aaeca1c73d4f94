#include "Game/InGame/enemies/parts/c/BatteryMuzzle.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/system/InGameSystem.h"

namespace Game::InGame {

void BatteryMuzzle::At(VorlaEngine::Vector3 screen)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (!s.control || !s.control->fieldCamera || !s.effectPool || !s.effectPool->m_ActiveList ||
        kEffectKind >= s.effectPool->m_RowCount)
        return;
    const VorlaEngine::Vector3 w = s.control->ViewportToWorld(screen);
    s.effectPool->SpawnAt(kEffectKind, w.x, w.y, w.z);
}

} // namespace Game::InGame
