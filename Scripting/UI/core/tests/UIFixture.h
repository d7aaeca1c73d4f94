// A loaded level with an overlay canvas, so that every frame of the player loop raises the
// canvases' will-render event, and live UI objects (RectTransform game objects) under it.
#pragma once

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

class UIFixture : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        LoadedLevelTest::SetUp();
        ::GameObject* canvas = CreateGameObject("Canvas", "RectTransform", nullptr);
        m_Objects.push_back(canvas->GetInstanceID());
        auto* component = static_cast<UI::Canvas*>(AddComponent(*canvas, UI::Canvas::kClassID));
        component->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroyObjectImmediate(static_cast<::GameObject*>(object));
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    // A UI object under parent (a root when null).
    ::GameObject* MakeRect(const char* name, ::GameObject* parent = nullptr)
    {
        ::GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform(), false);
        else
            m_Objects.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    static Ref<VorlaEngine::RectTransform> Rect(::GameObject* gameObject)
    {
        return TarnicCast<VorlaEngine::RectTransform>(
            static_cast<TarnicObject*>(GetManagedWrapper(gameObject->GetTransform())));
    }
    template <class T> static Ref<T> AddScript(::GameObject* gameObject)
    {
        EngineString error;
        auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(*gameObject, 114, T::StaticClass(), &error));
        return TarnicCast<T>(static_cast<TarnicObject*>(behaviour->GetInstance()));
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Objects;
};
