// Shared by the save tests: the persistent data folder the program runs with, a callback
// receiver that records what the file store reports, and file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"

namespace SaveTests {

// The persistent data folder set for this program (a fresh temporary folder).
const std::string& PersistentFolder();
// A path inside it.
std::string InFolder(const char* name);
Ref<System::String> S(const std::string& text);

// Receives the store's callbacks. Its fields are read after the request has completed (a
// synchronous request, or an asynchronous one waited for with Wait).
class CallbackProbe final : public System::Object
{
    TARNIC_CLASS(CallbackProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request);
    Ref<Game::FileStore::Callback> Make();
    // Waits (bounded) for the count of callbacks; false on time-out.
    bool Wait(int32_t count);

    int32_t m_Calls;
    int32_t m_Code;
    Ref<System::Object> m_Item;
    Ref<System::String> m_Path;
    Ref<Array<uint8_t>> m_Payload;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// Synchronous load of path into a fresh record's place: the code, and the loaded record.
int32_t LoadRecord(Ref<Game::FileStore> store, const std::string& path, Ref<Game::SaveData>* loaded = nullptr);

} // namespace SaveTests
