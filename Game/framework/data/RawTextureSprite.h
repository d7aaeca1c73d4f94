// Game.RawTextureSprite: plays a numbered sequence of compressed texture frames on a sprite
// renderer. The frames are entries of a packed data file in the persistent data folder
// ("<prefix>0001" onwards); each frame's pixel data, delivered by the packed data reader's
// worker, is uploaded raw into one texture that the sprite shows. While playing it asks for
// one frame per update, whatever the frame rate.
//
// Threads: OnFrameData runs on the reader's worker and only hands the array over through
// an atomic exchange of the pending reference; Update (main thread) takes it and uploads.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
class Texture2D;
} // namespace VorlaEngine

namespace Game {

class DataFileReader;

class RawTextureSprite : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(RawTextureSprite, VorlaEngine::ScriptBehaviour)
    RawTextureSprite();

    // The frames' texture format: 4-bit PVRTC without alpha.
    static constexpr int32_t kTextureFormat = 32;
    static constexpr const char* kPathSeparator = "/";

    // Creates the texture, the reader and a sprite over the whole texture on the renderer.
    void Setup();
    bool IsVisible();
    bool IsBusy();
    void Hide();
    void Release();
    // True without change while a file is open. Otherwise resets to frame 1 with the
    // renderer hidden, opens the packed file (a bare file name in the persistent data
    // folder: no separator, not "..") and asks for frame 1; false when it cannot be opened.
    bool Play(Ref<System::String> fileName, Ref<System::String> framePrefix);
    // Stops when the renderer is gone, else plays the stored names.
    void Restart();
    void Stop();
    // The reader's callback (worker thread).
    void OnFrameData(Ref<Array<uint8_t>> data);

    void Awake() { Setup(); }
    // Releases the reader and destroys the texture and sprite Setup made.
    void OnDestroy();
    void Update();

    // The entry name of a frame: the prefix and the number in four digits.
    Ref<System::String> FrameName(int32_t frame);

    Ref<VorlaEngine::SpriteRenderer> m_Renderer;
    int32_t m_FrameRate;
    int32_t m_FrameCount;
    VorlaEngine::Vector2 m_TextureSize;
    VorlaEngine::Vector2 m_DisplaySize;
    int32_t m_BaseOffset;
    Ref<System::String> m_FileName;
    Ref<System::String> m_FramePrefix;
    float m_Speed;
    bool m_IgnoreTimeScale;
    Ref<DataFileReader> m_Reader;
    int32_t m_Frame;
    Ref<VorlaEngine::Texture2D> m_Texture;
    Ref<Array<uint8_t>> m_Pending; // exchanged atomically between the worker and Update
    float m_FrameTime;
    bool m_Playing;
    Ref<VorlaEngine::Sprite> m_Sprite; // made by Setup, destroyed with the component

private:
    Ref<Array<uint8_t>> TakePending();
    void RequestFrame();
};

} // namespace Game
