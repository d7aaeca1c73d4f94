// Game.InGame.AfterimageTrail: the fading copies a moving sprite body leaves behind it. The
// owner hands it each frame's movement; every `spacing` of distance travelled (in x and z)
// one copy of the body's current picture is taken from the effect pool's row 19 at the exact
// spacing along the movement and fades from `from` to `to`; the rest carries to the next
// frame. A pool with nothing free skips that copy. Used by boss J and the parts enemy that
// shares its look. Main thread only; nothing allocates.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Sprite;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class AfterimageTrail final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(AfterimageTrail, System::Object)

public:
    static constexpr int32_t kRow = 19;
    static constexpr int32_t kEasing = 1;

    AfterimageTrail();

    // Starts the trail afresh at `at`: nothing travelled yet.
    void Restart(VorlaEngine::Vector3 at);
    // The body moved by `movement`: one copy per whole spacing travelled. With `hold` set the
    // trail moves on by one spacing and leaves no copy this frame. `scale` > 0 sets the copies'
    // local scale. Returns how many copies were placed.
    int32_t Advance(VorlaEngine::Vector3 movement, float spacing, bool hold, Ref<VorlaEngine::Sprite> sprite,
                    float scale);

    // The copies' parent (the owner's, so that trail points share its space); none: the root.
    Ref<VorlaEngine::Transform> parent;
    VorlaEngine::Vector3 point;
    float distance;
    VorlaEngine::Color fromColor;
    VorlaEngine::Color toColor;
    float duration;
};

} // namespace Game::InGame
