// The fixture of the effect tests: a loaded level on Mesa (64 x 64 screen) with a script that runs the
// test's step in its Update, the temporary render-texture pool, and the effect shaders as
// the data builder writes them, loaded back through the persistent manager.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace EffectTests {

// The script of the level: its Update runs the test's step once.
class SceneScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SceneScript, VorlaEngine::ScriptBehaviour)
    void Update();
};

std::function<void()>& Step();

Ref<System::Type> TypeOf(TarnicClass* klass);

// One device for the whole program, as the player has: a device made after an earlier one
// was torn down in the same process draws the effects' blits wrongly.
class EffectsOnMesa : public LoadedLevelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The effect shader of that name ("Vorla/Effects/...").
    Ref<VorlaEngine::Shader> EffectShader(const char* name);
    // The flat-colour shader the scene's square is drawn with.
    Ref<VorlaEngine::Shader> FlatShader();
    // Loads the level once and runs `step` inside the next frame's script update.
    void RunInFrame(const std::function<void()>& step);
    // A live object of the scene, destroyed at the end of the test.
    Ref<VorlaEngine::GameObject> MakeObject(const char* name, bool active = true);
    template <class T> Ref<T> AddTo(const Ref<VorlaEngine::GameObject>& object)
    {
        return TarnicCast<T>(object->AddComponent(TypeOf(T::StaticClass())).Get());
    }
    // The camera (orthographic, two units high, clearing to black; inactive until the caller
    // has added its effects) with a white square a quarter of the screen across at the centre.
    Ref<VorlaEngine::GameObject> MakeSquareScene();
    // Temporaries taken from the pool and not given back.
    static int Taken();
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y);

    static MesaDeviceHelper& Mesa();
    void UseBuiltinShaders();

    // The square of the last scene made.
    Ref<VorlaEngine::GameObject> m_Square;
    std::vector<int32_t> m_Made;
    std::string m_EffectsPath;
    bool m_LevelLoaded = false;
    bool m_OwnsPassState = false;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_SavedMapper = nullptr;
    std::string m_SavedAlias;
};

} // namespace EffectTests
