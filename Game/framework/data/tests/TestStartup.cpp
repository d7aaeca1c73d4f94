// The engine and a managed domain as the player starts them, with a persistent data folder
// of the program's own: the packed files the tests write lie there, where the raw sprite
// looks for them; its scenes run through the player loop on Mesa.
#include "Game/framework/data/tests/PackedFileWriter.h"
#include "Game/testing/GameTestDomain.h"

namespace DataTests {
std::string InPersistentFolder(const std::string& name)
{
    return GameTestPersistentFolder() + "/" + name;
}
} // namespace DataTests

VORLA_TEST_PROGRAM({GameTestProgram({.name = "vorla-game-data-tests", .persistentFolder = true})});
