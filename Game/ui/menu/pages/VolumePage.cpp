#include "Game/ui/menu/pages/VolumePage.h"

#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/MenuSlider.h"
#include "Game/ui/menu/pages/PageWidgets.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using namespace Pages;

VolumePage::Statics& VolumePage::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void VolumePage::StaticConstructor()
{
    Ref<Array<int32_t>> samples = Array<int32_t>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        samples[i] = 97 + i;
    static_cast<Statics*>(StaticClass()->m_StaticFields)->voiceSamples = samples;
}

VolumePage::VolumePage() : voiceSampleIndex(0) {}

void VolumePage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
    captions = GetComponentsInChildren<CaptionPanel>(true);
    for (int32_t i = 0; i < captions->get_Length(); ++i) {
        captions[i]->Init();
        captions[i]->Hide();
    }
    Ref<IScenePart> busyOwner = dynamic_cast<IScenePart*>(owner.Get());
    sliders = GetComponentsInChildren<MenuSlider>(true);
    for (int32_t j = 0; j < sliders->get_Length(); ++j) {
        sliders[j]->Init(j, busyOwner);
        sliders[j]->Hide();
    }
}

void VolumePage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    Ref<IMenuPage> self(static_cast<IMenuPage*>(this));
    if (immediate)
        heading->ShowImmediate(0);
    else
        heading->Open(0, 0);
    for (int32_t i = 0; i < captions->get_Length(); ++i) {
        if (immediate)
            captions[i]->ShowImmediate(0, 0);
        else
            captions[i]->Open(0, 0, i * kStep);
    }
    for (int32_t j = 0; j < sliders->get_Length(); ++j) {
        if (immediate)
            sliders[j]->ShowImmediate(self, kFirstSliderText + j);
        else
            sliders[j]->Open(self, kFirstSliderText + j, j * kStep);
    }
    ShowCommandBox(menu.Get(), kResetCommand, immediate);
    ShowCommandBox(menu.Get(), kBackCommand, immediate);
    ShowValues();
}

void VolumePage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        heading->Hide();
        HideAll(captions);
        HideAll(sliders);
    } else {
        heading->Close(kStep);
        CloseInReverse(captions);
        CloseInReverse(sliders);
    }
    CloseCommandBoxes(menu.Get(), immediate);
}

bool VolumePage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    bool shown = heading->Update(dt);
    shown |= UpdateAll(captions, dt);
    shown |= UpdateAll(sliders, dt);
    if (!shown)
        pageCanvas->set_enabled(false);
    return shown;
}

bool VolumePage::IsBusy()
{
    return AnyAnimating(sliders);
}

void VolumePage::ShowValues()
{
    Ref<SaveData> save = GameManager::GetSaveData();
    const float values[3] = {save->musicVolume * 10.0f, save->seVolume * 10.0f, save->voiceVolume * 10.0f};
    for (int32_t j = 0; j < sliders->get_Length() && j < 3; ++j)
        sliders[j]->SetValue(values[j]);
}

void VolumePage::OnButton(int32_t index)
{
    if (IsBusy())
        return;
    if (index == 0) {
        GameManager::GetSaveData()->ResetSound();
        ShowValues();
        GameManager::PlaySound(kEffectSheet, kDecideCue);
    } else if (index == 1) {
        if (menu->Back())
            GameManager::PlaySound(kEffectSheet, kRefuseCue);
    }
}

void VolumePage::OnSlider(int32_t index, float value)
{
    Ref<SaveData> save = GameManager::GetSaveData();
    const float volume = 0.1f * value;
    switch (index) {
    case 0:
        save->musicVolume = volume;
        break;
    case 1:
        save->seVolume = volume;
        GameManager::PlaySound(kEffectSheet, kDecideCue);
        break;
    case 2: {
        save->voiceVolume = volume;
        Ref<Array<int32_t>> samples = GetStatics().voiceSamples;
        voiceSampleIndex = (voiceSampleIndex + 1) % samples->get_Length();
        GameManager::PlayVoice(kVoiceSheet, samples[voiceSampleIndex], kVoiceChannel);
        break;
    }
    default:
        return;
    }
    GameManager::ApplySoundSettings();
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::VolumePage;

TARNIC_DEFINE_CLASS(Game::UI::VolumePage, "Game.UI", "VolumePage", [](TarnicClassBuilder& b) {
    typedef VolumePage C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IMenuPage);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, voiceSamples);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("pageCanvas", &C::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &C::menu, kTarnicFieldPrivate);
    b.Field("heading", &C::heading, kTarnicFieldPrivate);
    b.Field("captions", &C::captions, kTarnicFieldPrivate);
    b.Field("sliders", &C::sliders, kTarnicFieldPrivate);
    b.Field("voiceSampleIndex", &C::voiceSampleIndex, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
})
