// Writes a dialogue script the way the game's data stores one: its script object, then the
// script asset (a script object of Game.InGame.DialogueScript), by the engine's writer; and
// reads it back in file order through the persistent manager. Header-only, for the dialogue
// tests and the dialogue script fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include "Game/InGame/dialogue/DialogueScript.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

namespace DialogueTests {

constexpr int64_t kDialogueScriptObjects = 2;

// False when an object or the file could not be written; the written objects are destroyed.
inline bool WriteDialogueScriptFile(const std::string& path, Ref<Array<Ref<Game::InGame::DialogueSection>>> sections,
                                    Ref<Game::InGame::DialogueSection> intro)
{
    ::Object* scriptObject = CreateScriptAssetForClass(Game::InGame::DialogueScript::StaticClass());
    ::ScriptBehaviour* asset = static_cast<::ScriptBehaviour*>(
        CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    asset->Reset();
    asset->SetScript(scriptObject->GetInstanceID());
    bool written = false;
    if (auto* script = dynamic_cast<Game::InGame::DialogueScript*>(static_cast<TarnicObject*>(asset->GetInstance()))) {
        script->m_Sections = sections;
        script->m_Intro = intro;
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(scriptObject->GetInstanceID(), 0, 1);
        writer.MapInstanceID(asset->GetInstanceID(), 0, 2);
        written = writer.AddObject(1, *scriptObject, LocalSerializedObjectIdentifier{-1, 0});
        written = writer.AddObject(2, *asset, LocalSerializedObjectIdentifier{0, 1}) && written;
        written = writer.WriteToFile(path.c_str()) && written;
    }
    DestroyObjectImmediate(asset);
    DestroyObjectImmediate(scriptObject);
    return written;
}

// The file's script, or null when it holds none.
inline Ref<Game::InGame::DialogueScript> ReadDialogueScriptFile(const std::string& path)
{
    Ref<Game::InGame::DialogueScript> script;
    for (int64_t local = 1; local <= kDialogueScriptObjects; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local)));
        if (auto* found = read != nullptr ? dynamic_cast<Game::InGame::DialogueScript*>(
                                                static_cast<TarnicObject*>(read->GetInstance()))
                                          : nullptr)
            script = found;
    }
    return script;
}

} // namespace DialogueTests
