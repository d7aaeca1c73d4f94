#include "Game/framework/data/RawTextureSprite.h"

#include <cstdio>

#include "Game/framework/data/DataFileReader.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game {

using System::String;
using VorlaEngine::Object;

namespace {

// A name inside the persistent data folder: not empty, no separator, not a parent step.
bool IsBareFileName(Ref<String> name)
{
    if (String::IsNullOrEmpty(name))
        return false;
    for (int32_t i = 0; i < name->get_Length(); ++i) {
        const char16_t c = name->get_Chars(i);
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    }
    const std::string text = tarnic_string_to_utf8(name.Get());
    return text != "." && text != "..";
}

// The pending field seen as the raw reference the exchange works on.
Array<uint8_t>** PendingSlot(Ref<Array<uint8_t>>& field)
{
    static_assert(sizeof(Ref<Array<uint8_t>>) == sizeof(Array<uint8_t>*), "a reference is one pointer");
    return reinterpret_cast<Array<uint8_t>**>(&field);
}

} // namespace

RawTextureSprite::RawTextureSprite()
    : m_FrameRate(30), m_FrameCount(10), m_TextureSize(1.0f, 1.0f), m_DisplaySize(1.0f, 1.0f), m_Speed(1.0f)
{
}

void RawTextureSprite::Setup()
{
    const int32_t width = static_cast<int32_t>(m_TextureSize.x);
    const int32_t height = static_cast<int32_t>(m_TextureSize.y);
    m_Texture = TarnicNew<VorlaEngine::Texture2D>(width, height, kTextureFormat, false, true);
    m_Reader = TarnicNew<DataFileReader>();
    m_Sprite = VorlaEngine::Sprite::Create(m_Texture, VorlaEngine::Rect(0.0f, 0.0f, m_TextureSize.x, m_TextureSize.y),
                                           VorlaEngine::Vector2(0.5f, 0.5f), 1.0f, 0, 0);
    m_Renderer->set_sprite(m_Sprite);
}

void RawTextureSprite::OnDestroy()
{
    Release();
    // Objects made by a script live until destroyed: they go with the component.
    if (Object::op_Implicit(m_Sprite))
        Object::Destroy(m_Sprite);
    if (Object::op_Implicit(m_Texture))
        Object::Destroy(m_Texture);
}

bool RawTextureSprite::IsVisible()
{
    return m_Renderer->get_enabled();
}

bool RawTextureSprite::IsBusy()
{
    return m_Playing || m_Reader->HasPending();
}

void RawTextureSprite::Hide()
{
    m_Renderer->set_enabled(false);
}

void RawTextureSprite::Release()
{
    if (m_Reader)
        m_Reader->Close();
}

Ref<String> RawTextureSprite::FrameName(int32_t frame)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%04d", frame);
    return String::Concat(m_FramePrefix, tarnic_string_new(digits));
}

bool RawTextureSprite::Play(Ref<String> fileName, Ref<String> framePrefix)
{
    if (m_Reader->IsOpen())
        return true;
    m_FileName = fileName;
    m_FramePrefix = framePrefix;
    TakePending();
    m_Frame = 1;
    m_Renderer->set_enabled(false);
    m_FrameTime = 1.0f / static_cast<float>(m_FrameRate);
    get_transform()->set_localScale(
        VorlaEngine::Vector3(m_DisplaySize.x / m_TextureSize.x, m_DisplaySize.y / m_TextureSize.y, 1.0f));
    if (!IsBareFileName(fileName)) {
        VorlaEngine::Debug::LogError(
            String::Concat(tarnic_string_new("RawTextureSprite: not a file name inside the persistent data folder: "),
                           fileName ? fileName : tarnic_string_new("null")));
        return false;
    }
    Ref<String> path =
        String::Concat(VorlaEngine::Application::get_persistentDataPath(), tarnic_string_new(kPathSeparator), fileName);
    if (!m_Reader->Open(path, m_BaseOffset))
        return false;
    RequestFrame();
    return true;
}

void RawTextureSprite::Restart()
{
    if (!Object::op_Implicit(m_Renderer)) {
        Stop();
        return;
    }
    m_Playing = true;
    Play(m_FileName, m_FramePrefix);
}

void RawTextureSprite::Stop()
{
    m_Playing = false;
    if (Object::op_Implicit(m_Renderer))
        m_Renderer->set_enabled(false);
    m_Reader->Close();
}

void RawTextureSprite::OnFrameData(Ref<Array<uint8_t>> data)
{
    __atomic_store_n(PendingSlot(m_Pending), data.Get(), __ATOMIC_SEQ_CST);
}

Ref<Array<uint8_t>> RawTextureSprite::TakePending()
{
    return Ref<Array<uint8_t>>(__atomic_exchange_n(PendingSlot(m_Pending), nullptr, __ATOMIC_SEQ_CST));
}

void RawTextureSprite::RequestFrame()
{
    m_Reader->Request(FrameName(m_Frame),
                      TarnicNewDelegate<DataFileReader::DataCallback, &RawTextureSprite::OnFrameData>(this));
}

void RawTextureSprite::Update()
{
    Ref<Array<uint8_t>> pending = TakePending();
    if (pending) {
        m_Texture->LoadRawTextureData(pending);
        // The texture stays readable: every later frame is loaded into it the same way.
        m_Texture->Apply(false, false);
        m_Renderer->set_enabled(true);
    }
    if (!m_Playing)
        return;
    m_Frame += 1;
    if (m_Frame > m_FrameCount) {
        m_Playing = false;
        return;
    }
    RequestFrame();
}

} // namespace Game

using Game::RawTextureSprite;

TARNIC_DEFINE_CLASS(Game::RawTextureSprite, "Game", "RawTextureSprite", [](TarnicClassBuilder& b) {
    b.Field("renderer", &RawTextureSprite::m_Renderer);
    b.Field("frameRate", &RawTextureSprite::m_FrameRate);
    b.Field("frameCount", &RawTextureSprite::m_FrameCount);
    b.Field("textureSize", &RawTextureSprite::m_TextureSize);
    b.Field("displaySize", &RawTextureSprite::m_DisplaySize);
    b.Field("baseOffset", &RawTextureSprite::m_BaseOffset);
    b.Field("fileName", &RawTextureSprite::m_FileName);
    b.Field("framePrefix", &RawTextureSprite::m_FramePrefix);
    b.Field("speed", &RawTextureSprite::m_Speed);
    b.Field("ignoreTimeScale", &RawTextureSprite::m_IgnoreTimeScale);
    b.Field("reader", &RawTextureSprite::m_Reader, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("frame", &RawTextureSprite::m_Frame, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("texture", &RawTextureSprite::m_Texture, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("pending", &RawTextureSprite::m_Pending, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("frameTime", &RawTextureSprite::m_FrameTime, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("playing", &RawTextureSprite::m_Playing, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("sprite", &RawTextureSprite::m_Sprite, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, RawTextureSprite, Setup);
    TARNIC_METHOD(b, RawTextureSprite, IsVisible);
    TARNIC_METHOD(b, RawTextureSprite, IsBusy);
    TARNIC_METHOD(b, RawTextureSprite, Hide);
    TARNIC_METHOD(b, RawTextureSprite, Release);
    TARNIC_METHOD(b, RawTextureSprite, Play);
    TARNIC_METHOD(b, RawTextureSprite, Restart);
    TARNIC_METHOD(b, RawTextureSprite, Stop);
    TARNIC_METHOD(b, RawTextureSprite, OnFrameData);
    TARNIC_METHOD(b, RawTextureSprite, Awake);
    TARNIC_METHOD(b, RawTextureSprite, OnDestroy);
    TARNIC_METHOD(b, RawTextureSprite, Update);
})
