#include "Game/ui/common/MessageTicker.h"

#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

MessageTicker::MessageTicker()
    : textX(0), textY(0), textZ(0), state(kResting), time(0), entryX(0), restX(0), endX(0), barFullWidth(0),
      barFullHeight(0)
{
}

void MessageTicker::Init(Ref<System::String> message)
{
    holder = get_gameObject();
    text = GetComponentInChildren<VorlaEngine::UI::Text>(true);
    const bool japanese = GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
    if (Ref<VorlaEngine::Font> font = japanese ? GameManager::GetJapaneseFont() : GameManager::GetNonJapaneseFont())
        text->set_font(font);
    textRect = text->get_rectTransform();
    const Vector3 position = textRect->get_localPosition();
    textX = position.x;
    textY = position.y;
    textZ = position.z;
    restX = textX;
    entryX = restX + ParentWidth();
    SetText(message);
    const Vector2 size = bar->get_sizeDelta();
    barFullWidth = size.x;
    barFullHeight = size.y;
}

void MessageTicker::SetText(Ref<System::String> message)
{
    text->set_text(message);
    const float width = text->get_preferredWidth();
    textRect->set_sizeDelta(Vector2(width, textRect->get_sizeDelta().y));
    endX = restX - width;
    ResetPosition();
}

void MessageTicker::ResetPosition()
{
    state = kResting;
    time = 0;
    textX = restX;
    entryX = restX + ParentWidth();
    PlaceText();
}

void MessageTicker::Open()
{
    holder->SetActive(true);
    ResetPosition();
    // Far outside until the bar has unfolded.
    textX = restX + 2 * entryX;
    state = kOpening;
    time = 0;
    bar->set_sizeDelta(Vector2(0, 0));
    SetIconScale(0);
}

void MessageTicker::ShowImmediate()
{
    holder->SetActive(true);
    ResetPosition();
    bar->set_sizeDelta(Vector2(barFullWidth, barFullHeight));
    SetIconScale(1);
}

void MessageTicker::Close()
{
    holder->SetActive(false);
    state = kClosing;
    time = 0;
}

void MessageTicker::Hide()
{
    holder->SetActive(false);
}

void MessageTicker::Update(float deltaTime)
{
    float carry = 0;
    switch (state) {
    case kOpening:
        time += deltaTime;
        if (time < kFoldTime) {
            const float e = Easing::OutQuad(0, 1, time / kFoldTime);
            bar->set_sizeDelta(Vector2(e * barFullWidth, barFullHeight));
            SetIconScale(Easing::OutBack(0, 1, e));
        } else {
            bar->set_sizeDelta(Vector2(barFullWidth, barFullHeight));
            SetIconScale(1);
            state = kSliding;
            time = 0;
        }
        break;
    case kSliding:
        time += deltaTime;
        if (time < kSlideTime) {
            textX = Easing::OutQuad(entryX, restX, time);
        } else {
            textX = restX;
            carry = time - kSlideTime;
            state = kResting;
            time = 0;
        }
        break;
    case kResting:
        time += deltaTime;
        if (time >= kRestTime) {
            carry = time - kRestTime;
            state = kScrolling;
            time = 0;
        }
        break;
    case kScrolling:
        textX += deltaTime * -kScrollSpeed;
        if (!(textX > endX)) {
            textX = entryX;
            state = kSliding;
            time = 0;
        }
        break;
    case kClosing:
        time += deltaTime;
        if (time < kFoldTime) {
            const float e = Easing::OutQuad(1, 0, time / kFoldTime);
            bar->set_sizeDelta(Vector2(e * barFullWidth, bar->get_sizeDelta().y));
            SetIconScale(e);
        } else {
            bar->set_sizeDelta(Vector2(0, 0));
            SetIconScale(0);
            state = kClosed;
        }
        break;
    default:
        break;
    }
    PlaceText();
    if (carry > kCarryMinimum)
        Update(carry);
}

Ref<System::String> MessageTicker::GetText()
{
    return text->get_text();
}

float MessageTicker::ParentWidth()
{
    Ref<RectTransform> parent = TarnicCast<RectTransform>(textRect->get_parent().Get());
    return parent->get_sizeDelta().x;
}

void MessageTicker::SetIconScale(float scale)
{
    for (int32_t i = 0; i < icons->get_Length(); ++i)
        icons[i]->set_localScale(Vector3(scale, scale, scale));
}

void MessageTicker::PlaceText()
{
    textRect->set_localPosition(Vector3(textX, textY, textZ));
}

} // namespace Game::UI

using Game::UI::MessageTicker;

TARNIC_DEFINE_CLASS(Game::UI::MessageTicker, "Game.UI", "MessageTicker", [](TarnicClassBuilder& b) {
    b.Field("bar", &MessageTicker::bar);
    b.Field("icons", &MessageTicker::icons);
    b.Field("holder", &MessageTicker::holder, kTarnicFieldPrivate);
    b.Field("textRect", &MessageTicker::textRect, kTarnicFieldPrivate);
    b.Field("textX", &MessageTicker::textX, kTarnicFieldPrivate);
    b.Field("textY", &MessageTicker::textY, kTarnicFieldPrivate);
    b.Field("textZ", &MessageTicker::textZ, kTarnicFieldPrivate);
    b.Field("state", &MessageTicker::state, kTarnicFieldPrivate);
    b.Field("time", &MessageTicker::time, kTarnicFieldPrivate);
    b.Field("text", &MessageTicker::text, kTarnicFieldPrivate);
    b.Field("entryX", &MessageTicker::entryX, kTarnicFieldPrivate);
    b.Field("restX", &MessageTicker::restX, kTarnicFieldPrivate);
    b.Field("endX", &MessageTicker::endX, kTarnicFieldPrivate);
    b.Field("barFullWidth", &MessageTicker::barFullWidth, kTarnicFieldPrivate);
    b.Field("barFullHeight", &MessageTicker::barFullHeight, kTarnicFieldPrivate);
    TarnicAddConstructor<MessageTicker>(b);
    TARNIC_METHOD(b, MessageTicker, Init);
    TARNIC_METHOD(b, MessageTicker, SetText);
    TARNIC_METHOD(b, MessageTicker, ResetPosition);
    TARNIC_METHOD(b, MessageTicker, Open);
    TARNIC_METHOD(b, MessageTicker, ShowImmediate);
    TARNIC_METHOD(b, MessageTicker, Close);
    TARNIC_METHOD(b, MessageTicker, Hide);
    TARNIC_METHOD(b, MessageTicker, GetText);
})
