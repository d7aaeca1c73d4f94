#include "Game/InGame/enemies/guns/GunPortPattern.h"

#include <bit>
#include <cstring>

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

// Every field is a 4-byte little-endian int32 or float in declaration order, as is the
// struct on the little-endian targets the game runs on.
bool GunPortPattern::Read(const uint8_t* data, size_t size, size_t offset, GunPortPattern& out)
{
    if (data == nullptr || offset > size || size - offset < static_cast<size_t>(kSize))
        return false;
    std::memcpy(&out, data + offset, kSize);
    return true;
}

void GunPortPattern::Write(uint8_t* out) const
{
    std::memcpy(out, this, kSize);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::GUN_PORT, "Game.InGame", "GUN_PORT", [](TarnicClassBuilder& b) {
    typedef Game::InGame::GUN_PORT P;
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("offsetY", &P::offsetY);
    b.Field("points", &P::points);
    TarnicAddConstructor<P>(b);
})
