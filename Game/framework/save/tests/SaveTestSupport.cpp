#include "Game/framework/save/tests/SaveTestSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "Game/testing/GameTestDomain.h"
#include "Platform/system/ApplicationFolders.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"

namespace SaveTests {

int RunSaveLoop(const char* folder); // KillTests.cpp

namespace {

// The child mode: saves in the folder the parent names until it is killed.
int SaveLoopMode(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "--save-loop")
        return -1;
    SetApplicationFolder(kApplicationFolderPersistentData, argv[2]);
    if (!StartGameTestDomain({.name = "vorla-save-loop"}))
        return 2;
    const int result = RunSaveLoop(argv[2]);
    RemoveGameTestDomainFolders();
    return result;
}

} // namespace

const std::string& PersistentFolder()
{
    return GameTestPersistentFolder();
}

std::string InFolder(const char* name)
{
    return GameTestPersistentFolder() + "/" + name;
}

Ref<System::String> S(const std::string& text)
{
    return tarnic_string_new(text.c_str());
}

void CallbackProbe::OnDone(int32_t code, Game::FileStore::Request request)
{
    TarnicLock lock(this);
    m_Code = code;
    m_Item = request.item ? dynamic_cast<System::Object*>(request.item.Get()) : nullptr;
    m_Path = request.path;
    m_Payload = request.payload;
    ++m_Calls;
}

Ref<Game::FileStore::Callback> CallbackProbe::Make()
{
    return TarnicNewDelegate<Game::FileStore::Callback, &CallbackProbe::OnDone>(this);
}

bool CallbackProbe::Wait(int32_t count)
{
    for (int i = 0; i < 1000; ++i) {
        {
            TarnicLock lock(this);
            if (m_Calls >= count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

int32_t LoadRecord(Ref<Game::FileStore> store, const std::string& path, Ref<Game::SaveData>* loaded)
{
    Ref<Game::SaveData> probeItem = TarnicNew<Game::SaveData>();
    probeItem->filePath = S(path);
    Ref<CallbackProbe> probe = TarnicNew<CallbackProbe>();
    store->Load(Ref<Game::IFileStoreItem>(probeItem.Get()), probe->Make(), false);
    if (loaded != nullptr)
        *loaded = TarnicIsInst<Game::SaveData>(probe->m_Item.Get());
    return probe->m_Calls == 1 ? probe->m_Code : -999;
}

} // namespace SaveTests

TARNIC_DEFINE_CLASS(SaveTests::CallbackProbe, "SaveTests", "CallbackProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, SaveTests::CallbackProbe, OnDone); })

VORLA_TEST_PROGRAM(
    {GameTestProgram({.name = "vorla-save-tests", .persistentFolder = true, .mode = &SaveTests::SaveLoopMode})});
