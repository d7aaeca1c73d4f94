// The fixture classes this program shares with the other boss tests: the control's driver and
// its seed, and the world driver that ticks the pools.
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace ControlTests {
std::function<void()> gTouch;
int32_t FixedSeed()
{
    return 0;
}
} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})
TARNIC_DEFINE_CLASS(BossTests::WorldDriver, "GameTests", "WorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BossTests::WorldDriver, Update); })
