// A concrete DirectorPlayer for the scripted-playable tests (the Animator's id, as a stand-in).
#pragma once

#include "Runtime/animation/director/DirectorPlayer.h"

class ScriptTestPlayer : public DirectorPlayer
{
    VORLA_OBJECT_CLASS(ScriptTestPlayer, DirectorPlayer, 95)

public:
    ScriptTestPlayer(MemoryLabel label, CreationMode mode) : DirectorPlayer(label, mode) {}
};

void RegisterScriptTestPlayer();
