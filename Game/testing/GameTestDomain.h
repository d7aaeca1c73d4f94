// The managed domain of the game's test programs and fuzz targets, started once here for
// all of them: the engine as the player starts it, a managed domain with the game's
// assembly among the player's script assemblies (so the game's stored fields load), the
// delayed-call and tag managers, and the audio kit mixing into its null sink. A game test
// folder states its start at namespace scope of one of its files:
//
//     VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-actors-tests"})});
#pragma once

#include <string>

#include "Runtime/testing/TestProgram.h"

struct GameTestDomain
{
    // Names the program's temporary folders.
    const char* name = "vorla-game-tests";
    // A fresh persistent data folder of the program's own (GameTestPersistentFolder), set
    // before anything reads it.
    bool persistentFolder = false;
    // Another mode of the program (a child run), given its command line once the engine is
    // started and before the domain is; a result >= 0 ends the program with it.
    int (*mode)(int argc, char** argv) = nullptr;
};

// The program's start: the engine with message registration closed, then the domain.
TestProgram GameTestProgram(const GameTestDomain& domain);

// Starts the domain on an engine already started (a fuzz target, a child mode); false,
// with the folders removed, when it cannot start.
bool StartGameTestDomain(const GameTestDomain& domain);
// Removes the domain's temporary folders (the domain ends with the engine's clean-up).
void RemoveGameTestDomainFolders();

// The persistent data folder set for the program; empty when it has none of its own.
const std::string& GameTestPersistentFolder();
