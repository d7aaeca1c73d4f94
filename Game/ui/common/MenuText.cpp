#include "Game/ui/common/MenuText.h"

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Scripting/UI/graphics/Text.h"

namespace Game::UI {

Ref<System::String> MenuLanguageText(int32_t index)
{
    return GameConfig::GetTexts()[index];
}

Ref<System::String> MenuLanguageTextOrNone(int32_t index)
{
    return index == 0 ? nullptr : MenuLanguageText(index);
}

bool MenuIsJapanese()
{
    return GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
}

void MenuSetFont(Ref<VorlaEngine::UI::Text> text, bool japaneseFont, int32_t size)
{
    if (Ref<VorlaEngine::Font> font = japaneseFont ? GameManager::GetJapaneseFont() : GameManager::GetNonJapaneseFont())
        text->set_font(font);
    text->set_fontSize(size);
}

} // namespace Game::UI
