// Game.UI.CreditsData: the staff roll of one language, an asset of rolls. A roll is one page:
// its role line, an optional icon and one to three name rows (a name, its English form, the
// row's colour and the name's letter spacing) and the sound kind the page plays after the
// ending.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace VorlaEngine {
class Sprite;
}

namespace Game::UI {

class CreditLine final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CreditLine, System::Object)
    CreditLine();
    CreditLine(Ref<System::String> name, Ref<System::String> englishName, float r, float g, float b, float a,
               float spacing);

    Ref<System::String> m_Name;
    Ref<System::String> m_EnglishName;
    VorlaEngine::Color m_Color;
    float m_Spacing;
};

class Roll final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Roll, System::Object)
    Roll();
    // Keeps a copy of `names`.
    Roll(Ref<System::String> role, Ref<VorlaEngine::Sprite> icon, int32_t kind, Ref<Array<Ref<CreditLine>>> names);

    int32_t GetNameCount() { return m_Names ? m_Names->GetLength() : 0; }

    Ref<System::String> m_Role;
    Ref<VorlaEngine::Sprite> m_Icon;
    int32_t m_Kind;
    Ref<Array<Ref<CreditLine>>> m_Names;
};

class CreditsData : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(CreditsData, VorlaEngine::ManagedAsset)
    CreditsData();

    Ref<Array<Ref<Roll>>> m_Rolls;
};

} // namespace Game::UI
