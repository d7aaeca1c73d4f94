// The menu widgets' texts and fonts: language text n is element n of the text table of the
// stored system language; "or none" gives no text (null) for index 0, as the headings, the
// captions and the items' immediate shows read it. The Japanese layout is the one of
// language code 22.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine::UI {
class Text;
}

namespace Game::UI {

Ref<System::String> MenuLanguageText(int32_t index);
Ref<System::String> MenuLanguageTextOrNone(int32_t index);
bool MenuIsJapanese();
// The Japanese font (when asked for) or the other languages' font, and the size; a font the
// root manager lacks leaves the text's own.
void MenuSetFont(Ref<VorlaEngine::UI::Text> text, bool japaneseFont, int32_t size);

} // namespace Game::UI
