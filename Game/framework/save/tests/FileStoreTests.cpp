#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/save/SaveRecordCodec.h"
#include "Game/framework/save/tests/SaveTestSupport.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/encodings/Encoding.h"
#include "Platform/tarnic/io/Stream.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"
#include "Runtime/testing/LogCapture.h"

using Game::FileStore;
using Game::SaveData;
using namespace SaveTests;

namespace {

Ref<Array<uint8_t>> Bytes(const std::vector<uint8_t>& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

std::vector<uint8_t> Vector(Ref<Array<uint8_t>> array)
{
    return std::vector<uint8_t>(array->Data(), array->Data() + array->GetLength());
}

std::vector<uint8_t> Serialized(Ref<SaveData> record)
{
    Ref<System::IO::MemoryStream> memory = TarnicNew<System::IO::MemoryStream>();
    TarnicNew<Game::SaveRecordCodec>()->Serialize(memory, record.Get());
    return Vector(memory->ToArray());
}

// A file of the store's layout with any tag, version and payload: written by the store as
// a raw file, then given the tag and version asked for (the header before the length).
void WriteStoreFile(Ref<FileStore> store, const std::string& path, const std::string& tag, int32_t version,
                    const std::vector<uint8_t>& payload, bool encrypt)
{
    const std::string raw = path + ".raw";
    Ref<CallbackProbe> probe = TarnicNew<CallbackProbe>();
    store->SaveBytes(Bytes(payload), S(raw), encrypt, probe->Make(), false);
    ASSERT_EQ(1, probe->m_Code);
    std::vector<uint8_t> file = ReadFile(raw);
    std::remove(raw.c_str());
    const size_t rawPrefix = 1 + std::strlen(FileStore::kRawFileTag) + 4;
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(tag.size()));
    out.insert(out.end(), tag.begin(), tag.end());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(version) >> (8 * i)));
    out.insert(out.end(), file.begin() + static_cast<long>(rawPrefix), file.end());
    WriteFile(path, out);
}

void WriteRecordFile(Ref<FileStore> store, const std::string& path, const std::vector<uint8_t>& payload,
                     int32_t version = SaveData::kVersion)
{
    WriteStoreFile(store, path, SaveData::kFormatTag, version, payload, true);
}

void Replace(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to)
{
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
}

} // namespace

TEST(FileStoreLayout, PayloadSizesChecksumsSaltAndKey)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    // Header: the tag with its one-byte length, version, length, checksum, enciphered flag.
    const size_t header = 1 + std::strlen(FileStore::kRawFileTag) + 4 + 4 + 4 + 1;
    std::vector<uint8_t> payload(32);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + 1);
    struct
    {
        bool encrypt;
        size_t after;
    } const layouts[] = {{false, 32}, {true, 8 + 48}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.encrypt);
        const std::string path = InFolder(layout.encrypt ? "layout-enc.bin" : "layout-plain.bin");
        Ref<CallbackProbe> wrote = TarnicNew<CallbackProbe>();
        store->SaveBytes(Bytes(payload), S(path), layout.encrypt, wrote->Make(), false);
        EXPECT_EQ(1, wrote->m_Code);
        EXPECT_EQ(header + layout.after, ReadFile(path).size());
        EXPECT_FALSE(FileExists(path + FileStore::kTemporarySuffix));
        Ref<CallbackProbe> read = TarnicNew<CallbackProbe>();
        store->LoadBytes(S(path), read->Make(), false);
        EXPECT_EQ(10, read->m_Code);
        ASSERT_TRUE(read->m_Payload);
        EXPECT_EQ(payload, Vector(read->m_Payload));
    }

    struct
    {
        const char* data;
        int32_t start, end;
        uint32_t expected;
    } const sums[] = {{"123456789", 0, 9, 0x340BC6D9u},
                      {"", 0, 0, 0xFFFFFFFFu},
                      {"abc", 2, 2, 0xFFFFFFFFu},
                      {"abc", 0, 4, 0u},
                      {"abc", -1, 2, 0u}};
    for (const auto& sum : sums) {
        SCOPED_TRACE(sum.data);
        std::vector<uint8_t> data(sum.data, sum.data + std::strlen(sum.data));
        EXPECT_EQ(sum.expected, store->Checksum(Bytes(data), sum.start, sum.end));
    }

    Ref<System::String> salt = store->MakeSaltText(0);
    const std::vector<uint8_t> kSalt = {0xEB, 0x41, 0xFF, 0x26, 0x1F, 0x9F, 0xC8, 0xB1, 0xD0, 0xC3,
                                        0xE2, 0x78, 0x15, 0xA3, 0x4C, 0xDB, 0xDF, 0x6A, 0xF1, 0x74};
    EXPECT_EQ(kSalt, Vector(store->m_SaltScratch));
    EXPECT_EQ(10, salt->GetLength());
    Ref<System::String> password = System::Text::Encoding::get_Unicode()->GetString(Bytes({1, 2, 3, 4}));
    Ref<Array<uint8_t>> key;
    Ref<Array<uint8_t>> iv;
    FileStore::DeriveKey(password, salt, 256, 128, key, iv);
    ASSERT_EQ(32, key->GetLength());
    ASSERT_EQ(16, iv->GetLength());
    EXPECT_EQ((std::vector<uint8_t>{0x54, 0x89, 0x10, 0x9F}), std::vector<uint8_t>(key->Data(), key->Data() + 4));
    EXPECT_EQ((std::vector<uint8_t>{0xA9, 0x7E, 0xA1, 0x59}), std::vector<uint8_t>(iv->Data(), iv->Data() + 4));
    // |INT_MIN| is taken as INT_MAX; the extreme seeds run without overflow traps.
    store->MakeSaltText(INT_MIN);
    const std::vector<uint8_t> fromMin = Vector(store->m_SaltScratch);
    store->MakeSaltText(INT_MAX);
    EXPECT_EQ(fromMin, Vector(store->m_SaltScratch));
    store->MakeSaltText(1);
    EXPECT_NE(kSalt, Vector(store->m_SaltScratch));
}

TEST(FileStoreLoad, RealFilesGiveTheirCodes)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    Ref<SaveData> record = TarnicNew<SaveData>();
    record->selection = 2;
    const std::vector<uint8_t> good = Serialized(record);

    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> make;
        int32_t code;
        bool fromBackup;
        const char* logged;
    };
    const std::string backup = FileStore::kBackupSuffix;
    const Case cases[] = {
        {"missing file, backup present", [&](const std::string& p) { WriteRecordFile(store, p + backup, good); }, 0,
         false, nullptr},
        {"good file", [&](const std::string& p) { WriteRecordFile(store, p, good); }, 10, false, nullptr},
        {"ciphertext cut short",
         [&](const std::string& p) {
             WriteRecordFile(store, p, good);
             std::vector<uint8_t> file = ReadFile(p);
             file.resize(file.size() - 16);
             WriteFile(p, file);
         },
         -10, false, "does not match the file"},
        {"one ciphertext byte changed",
         [&](const std::string& p) {
             WriteRecordFile(store, p, good);
             std::vector<uint8_t> file = ReadFile(p);
             file[file.size() - 40] ^= 0x01;
             WriteFile(p, file);
         },
         -10, false, nullptr},
        {"wrong tag", [&](const std::string& p) { WriteStoreFile(store, p, "OtherSave", 2, good, true); }, -10, false,
         "format tag"},
        {"wrong tag, good backup",
         [&](const std::string& p) {
             WriteStoreFile(store, p, "OtherSave", 2, good, true);
             WriteRecordFile(store, p + backup, good);
         },
         10, true, nullptr},
        {"version 1 into version 2", [&](const std::string& p) { WriteRecordFile(store, p, good, 1); }, 10, false,
         "record of version 1"},
        {"version 3", [&](const std::string& p) { WriteRecordFile(store, p, good, 3); }, -10, false, "version 3"},
        {"payload length 2147483647",
         [&](const std::string& p) {
             WriteRecordFile(store, p, good);
             std::vector<uint8_t> file = ReadFile(p);
             const size_t at = 1 + std::strlen(SaveData::kFormatTag) + 4;
             file[at] = 0xFF, file[at + 1] = 0xFF, file[at + 2] = 0xFF, file[at + 3] = 0x7F;
             WriteFile(p, file);
         },
         -10, false, "payload length 2147483647"},
        {"negative payload length",
         [&](const std::string& p) {
             WriteRecordFile(store, p, good);
             std::vector<uint8_t> file = ReadFile(p);
             file[1 + std::strlen(SaveData::kFormatTag) + 4 + 3] = 0x80;
             WriteFile(p, file);
         },
         -10, false, "payload length"},
        {"another class name",
         [&](const std::string& p) {
             std::vector<uint8_t> payload = good;
             Replace(payload, "Game.SaveData", "Game.SaveDate");
             WriteRecordFile(store, p, payload);
         },
         -10, false, "class name"},
        {"257 flags",
         [&](const std::string& p) {
             // The flags array record: type 15, id 4, length 256, element type boolean.
             std::vector<uint8_t> payload = good;
             const std::vector<uint8_t> head = {15, 4, 0, 0, 0, 0, 1, 0, 0, 1};
             auto at = std::search(payload.begin(), payload.end(), head.begin(), head.end());
             ASSERT_NE(at, payload.end());
             at[5] = 1; // 257
             payload.insert(at + static_cast<long>(head.size()), 0);
             WriteRecordFile(store, p, payload);
         },
         -10, false, "length of flags"},
        {"not a store file",
         [&](const std::string& p) {
             WriteFile(p, {0x05, 'a', 'b'});
         },
         -10, false, nullptr},
        {"empty file", [&](const std::string& p) { WriteFile(p, {}); }, -10, false, nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = InFolder(("load-" + std::to_string(index++) + ".dat").c_str());
        c.make(path);
        if (HasFatalFailure())
            return;
        LogCapture log;
        const size_t heapBefore = tarnic_gc_heap_size();
        Ref<SaveData> probeItem = TarnicNew<SaveData>();
        probeItem->filePath = S(path);
        Ref<CallbackProbe> probe = TarnicNew<CallbackProbe>();
        store->Load(Ref<Game::IFileStoreItem>(probeItem.Get()), probe->Make(), false);
        EXPECT_EQ(1, probe->m_Calls);
        EXPECT_EQ(c.code, probe->m_Code);
        EXPECT_LT(tarnic_gc_heap_size(), heapBefore + (64u << 20));
        EXPECT_FALSE(store->IsBusy());
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged)) << (log.messages.empty() ? "" : log.messages.back());
        }
        if (c.code == 10) {
            SaveData* loaded = TarnicIsInst<SaveData>(probe->m_Item.Get());
            ASSERT_NE(nullptr, loaded);
            EXPECT_NE(probeItem.Get(), loaded);
            EXPECT_EQ(2, loaded->selection);
            EXPECT_EQ(c.fromBackup ? path + backup : path, tarnic_string_to_utf8(probe->m_Path.Get()));
        } else {
            // A failed load hands back the item it was given.
            EXPECT_EQ(static_cast<System::Object*>(probeItem.Get()), probe->m_Item.Get());
        }
    }

    // One changed payload byte of a plain file fails the checksum.
    const std::string plain = InFolder("plain.bin");
    Ref<CallbackProbe> wrote = TarnicNew<CallbackProbe>();
    store->SaveBytes(Bytes({1, 2, 3, 4, 5, 6, 7, 8}), S(plain), false, wrote->Make(), false);
    ASSERT_EQ(1, wrote->m_Code);
    std::vector<uint8_t> file = ReadFile(plain);
    file.back() ^= 0x10;
    WriteFile(plain, file);
    LogCapture log;
    Ref<CallbackProbe> read = TarnicNew<CallbackProbe>();
    store->LoadBytes(S(plain), read->Make(), false);
    EXPECT_EQ(-10, read->m_Code);
    EXPECT_TRUE(log.Contains("checksum"));
}

TEST(FileStoreRequests, RefusedRequestsReportNothingDone)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    Ref<SaveData> record = TarnicNew<SaveData>();
    struct
    {
        const char* name;
        std::string path;
        bool logged;
    } const cases[] = {
        {"empty path", "", false},
        {"outside the folder", PersistentFolder() + "/../escaped.dat", true},
        {"relative", "save.dat", true},
        {"the folder itself", PersistentFolder(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        record->filePath = S(c.path);
        Ref<CallbackProbe> saved = TarnicNew<CallbackProbe>();
        store->Save(Ref<Game::IFileStoreItem>(record.Get()), saved->Make(), false);
        EXPECT_EQ(1, saved->m_Calls);
        EXPECT_EQ(0, saved->m_Code);
        EXPECT_EQ(c.logged, log.Contains("outside the persistent data folder"));
        EXPECT_FALSE(FileExists(PersistentFolder() + "/../escaped.dat"));
        Ref<CallbackProbe> loaded = TarnicNew<CallbackProbe>();
        store->Load(Ref<Game::IFileStoreItem>(record.Get()), loaded->Make(), false);
        EXPECT_EQ(0, loaded->m_Code);
    }
    // No data, no path, no callback: nothing done.
    Ref<CallbackProbe> probe = TarnicNew<CallbackProbe>();
    store->SaveBytes(Array<uint8_t>::New(0), S(InFolder("none.bin")), false, probe->Make(), false);
    store->SaveBytes(nullptr, S(InFolder("none.bin")), false, probe->Make(), false);
    store->LoadBytes(S(InFolder("none.bin")), probe->Make(), false);
    EXPECT_EQ(3, probe->m_Calls);
    EXPECT_EQ(0, probe->m_Code);
    EXPECT_FALSE(FileExists(InFolder("none.bin")));
    EXPECT_FALSE(store->IsBusy());

    // Delete: a missing file is no error; a path outside the folder raises.
    FileStore::Delete(S(InFolder("never-written.dat")));
    WriteFile(InFolder("doomed.dat"), {1});
    FileStore::Delete(S(InFolder("doomed.dat")));
    EXPECT_FALSE(FileExists(InFolder("doomed.dat")));
    for (const std::string& bad : {std::string(), PersistentFolder() + "/../x.dat"}) {
        bool raised = false;
        try {
            FileStore::Delete(S(bad));
        } catch (const TarnicExceptionWrapper& wrapper) {
            raised = tarnic_class_get_full_name(wrapper.GetException()->GetClass()) == "System.ArgumentException";
        }
        EXPECT_TRUE(raised) << bad;
    }
}

namespace SaveTests {

// Records the order of completions; each callback waits a little, then checks that no
// later request has begun its write (its temporary file or its file would exist).
class OrderProbe final : public System::Object
{
    TARNIC_CLASS(OrderProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request)
    {
        const std::string path = tarnic_string_to_utf8(request.path.Get());
        const int index = path[path.size() - 5] - '0';
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        bool laterStarted = false;
        for (int later = index + 1; later < 3; ++later) {
            const std::string other = InFolder(("order" + std::to_string(later) + ".dat").c_str());
            laterStarted = laterStarted || FileExists(other) || FileExists(other + FileStore::kTemporarySuffix);
        }
        TarnicLock lock(this);
        if (code != 1 || laterStarted)
            ++m_Faults;
        m_Order = m_Order * 10 + index + 1;
        ++m_Calls;
    }

    int32_t m_Order;
    int32_t m_Calls;
    int32_t m_Faults;
};

// From inside the store's callback, issues a synchronous save of the same record.
class ReentrantProbe final : public System::Object
{
    TARNIC_CLASS(ReentrantProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request)
    {
        m_OuterCode = code;
        m_Store->Save(request.item, m_Inner->Make(), false);
    }

    Ref<Game::FileStore> m_Store;
    Ref<CallbackProbe> m_Inner;
    int32_t m_OuterCode;
};

} // namespace SaveTests

TARNIC_DEFINE_CLASS(SaveTests::ReentrantProbe, "SaveTests", "ReentrantProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, SaveTests::ReentrantProbe, OnDone); })
TARNIC_DEFINE_CLASS(SaveTests::OrderProbe, "SaveTests", "OrderProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, SaveTests::OrderProbe, OnDone); })

TEST(FileStoreRequests, TwoAsyncSavesThenASaveRunOneAfterAnother)
{
    Ref<FileStore> store = TarnicNew<FileStore>();
    Ref<OrderProbe> probe = TarnicNew<OrderProbe>();
    Ref<FileStore::Callback> callback = TarnicNewDelegate<FileStore::Callback, &OrderProbe::OnDone>(probe);
    for (int i = 0; i < 3; ++i)
        std::remove(InFolder(("order" + std::to_string(i) + ".dat").c_str()).c_str());
    Ref<SaveData> records[3];
    for (int i = 0; i < 3; ++i) {
        records[i] = TarnicNew<SaveData>();
        records[i]->selection = i;
        records[i]->filePath = S(InFolder(("order" + std::to_string(i) + ".dat").c_str()));
    }
    store->Save(Ref<Game::IFileStoreItem>(records[0].Get()), callback, true);
    store->Save(Ref<Game::IFileStoreItem>(records[1].Get()), callback, true);
    // The synchronous save waits for both: it returns after its own callback.
    store->Save(Ref<Game::IFileStoreItem>(records[2].Get()), callback, false);
    {
        TarnicLock lock(probe);
        EXPECT_EQ(3, probe->m_Calls);
        EXPECT_EQ(123, probe->m_Order);
        EXPECT_EQ(0, probe->m_Faults);
    }
    EXPECT_FALSE(store->IsBusy());
    for (int i = 0; i < 3; ++i) {
        Ref<SaveData> loaded;
        EXPECT_EQ(10, LoadRecord(store, InFolder(("order" + std::to_string(i) + ".dat").c_str()), &loaded));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(i, loaded->selection);
    }
    // A synchronous save from inside a callback would wait for itself: it is refused.
    Ref<ReentrantProbe> reentrant = TarnicNew<ReentrantProbe>();
    reentrant->m_Store = store;
    reentrant->m_Inner = TarnicNew<CallbackProbe>();
    {
        LogCapture log;
        store->Save(Ref<Game::IFileStoreItem>(records[0].Get()),
                    TarnicNewDelegate<FileStore::Callback, &ReentrantProbe::OnDone>(reentrant), false);
        EXPECT_TRUE(log.Contains("inside a store callback"));
    }
    EXPECT_EQ(1, reentrant->m_OuterCode);
    EXPECT_EQ(1, reentrant->m_Inner->m_Calls);
    EXPECT_EQ(0, reentrant->m_Inner->m_Code);
    EXPECT_FALSE(store->IsBusy());

    // An asynchronous load reports on a worker; the store is idle afterwards.
    Ref<CallbackProbe> read = TarnicNew<CallbackProbe>();
    store->Load(Ref<Game::IFileStoreItem>(records[1].Get()), read->Make(), true);
    ASSERT_TRUE(read->Wait(1));
    TarnicLock lock(read);
    EXPECT_EQ(10, read->m_Code);
}
