#include "Game/ui/ending/CreditsData.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::UI {

CreditLine::CreditLine() : m_Color(1, 1, 1, 1), m_Spacing(0) {}

CreditLine::CreditLine(Ref<System::String> name, Ref<System::String> englishName, float r, float g, float b, float a,
                       float spacing)
    : m_Name(name), m_EnglishName(englishName), m_Color(r, g, b, a), m_Spacing(spacing)
{
}

Roll::Roll() : m_Kind(0)
{
    m_Names = Array<Ref<CreditLine>>::New(0);
}

Roll::Roll(Ref<System::String> role, Ref<VorlaEngine::Sprite> icon, int32_t kind, Ref<Array<Ref<CreditLine>>> names)
    : m_Role(role), m_Icon(icon), m_Kind(kind)
{
    const int32_t count = names ? names->GetLength() : 0;
    m_Names = Array<Ref<CreditLine>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        m_Names[i] = names[i];
}

CreditsData::CreditsData()
{
    if (!m_Rolls)
        m_Rolls = Array<Ref<Roll>>::New(0);
}

} // namespace Game::UI

using Game::UI::CreditLine;
using Game::UI::CreditsData;
using Game::UI::Roll;

namespace {
const uint32_t kSerializableRecord = 0x2000;
}

TARNIC_DEFINE_CLASS(Game::UI::CreditLine, "Game.UI", "CreditLine", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializableRecord);
    b.Field("name", &CreditLine::m_Name);
    b.Field("englishName", &CreditLine::m_EnglishName);
    b.Field("color", &CreditLine::m_Color);
    b.Field("spacing", &CreditLine::m_Spacing);
    TarnicAddConstructor<CreditLine>(b);
})
TARNIC_DEFINE_CLASS(Game::UI::Roll, "Game.UI", "Roll", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializableRecord);
    b.Field("role", &Roll::m_Role);
    b.Field("icon", &Roll::m_Icon);
    b.Field("kind", &Roll::m_Kind);
    b.Field("names", &Roll::m_Names);
    TarnicAddConstructor<Roll>(b);
})
TARNIC_DEFINE_CLASS(Game::UI::CreditsData, "Game.UI", "CreditsData",
                    [](TarnicClassBuilder& b) { b.Field("rolls", &CreditsData::m_Rolls); })
