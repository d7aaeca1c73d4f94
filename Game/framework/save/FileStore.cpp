#include "Game/framework/save/FileStore.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Game/framework/debug/WorkerReport.h"
#include "Game/framework/save/IFileStoreItem.h"
#include "Game/framework/save/SaveRecordCodec.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/crypto/Aes.h"
#include "Platform/tarnic/encodings/Encoding.h"
#include "Platform/tarnic/io/BinaryReader.h"
#include "Platform/tarnic/io/File.h"
#include "Platform/tarnic/io/IOExceptions.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"
#include "Platform/tarnic/threading/ThreadPool.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game {

using System::String;
using System::IO::BinaryReader;
using System::IO::BinaryWriter;
using System::IO::File;
using System::IO::FileStream;
using System::IO::MemoryStream;
using System::Threading::Monitor;

// A request waiting on the thread pool, with the stage it runs.
class FileStoreQueuedRequest final : public System::Object
{
    TARNIC_CLASS(FileStoreQueuedRequest, System::Object)
    FileStore::Request m_Request;
    bool m_Write;
};

namespace {

// The reflected CRC-32 table of the polynomial 0xEDB88320.
struct ChecksumTable
{
    uint32_t values[256];
    constexpr ChecksumTable() : values()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            values[i] = c;
        }
    }
};
constexpr ChecksumTable kChecksumTable;

constexpr int32_t kGeneratorBig = 2147483647;
constexpr int32_t kGeneratorSeed = 161803398;
constexpr int32_t kSaltBytes = 20;

// The generator's 32-bit steps wrap as the managed arithmetic does.
int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Normalise(int32_t value)
{
    return value < 0 ? static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(kGeneratorBig))
                     : value;
}

System::Object* ObjectOf(Ref<IFileStoreItem> item)
{
    return dynamic_cast<System::Object*>(item.Get());
}

std::string Utf8(Ref<String> text)
{
    return tarnic_string_to_utf8(text.Get());
}

// The ciphertext length of n plaintext bytes under PKCS#7.
int64_t CipherLength(int32_t n)
{
    return 16 * (static_cast<int64_t>(n) / 16 + 1);
}

void CloseQuietly(Ref<System::IO::Stream> stream)
{
    if (stream) {
        try {
            stream->Close();
        } catch (const TarnicExceptionWrapper&) {
        }
    }
}

} // namespace

FileStore::FileStore()
{
    m_Formatter = TarnicNew<SaveRecordCodec>();
    m_SaltScratch = Array<uint8_t>::New(kSaltBytes);
    m_BackupSuffix = tarnic_string_new(kBackupSuffix);
    m_Lock = TarnicNew<System::Object>();
    m_SeedScratch = Array<uint8_t>::New(4);
    m_PasswordScratch = Array<uint8_t>::New(4);
    m_Busy = false;
    m_ChecksumTable = Array<uint32_t>::New(256);
    std::memcpy(m_ChecksumTable->Data(), kChecksumTable.values, sizeof(kChecksumTable.values));
    m_NextTurn = 0;
    m_ServingTurn = 0;
    m_RunningThread = 0;
}

// ---- entry points ------------------------------------------------------------------------

void FileStore::Save(Ref<IFileStoreItem> item, Ref<Callback> callback, bool async)
{
    Request request{};
    request.item = item;
    request.path = item->GetPath();
    request.callback = callback;
    request.encrypt = item->IsEncrypted();
    request.keepBackup = item->KeepsBackup();
    request.async = async;
    if (String::IsNullOrEmpty(request.path))
        return Reject(request, nullptr);
    Start(request, true);
}

void FileStore::SaveBytes(Ref<Array<uint8_t>> data, Ref<String> path, bool encrypt, Ref<Callback> callback, bool async)
{
    Request request{};
    request.payload = data;
    request.path = path;
    request.callback = callback;
    request.encrypt = encrypt;
    request.async = async;
    if (!data || data->GetLength() == 0 || String::IsNullOrEmpty(path))
        return Reject(request, nullptr);
    Start(request, true);
}

void FileStore::Load(Ref<IFileStoreItem> item, Ref<Callback> callback, bool async)
{
    Request request{};
    request.item = item;
    request.path = item->GetPath();
    request.callback = callback;
    request.async = async;
    if (String::IsNullOrEmpty(request.path))
        return Reject(request, nullptr);
    Start(request, false);
}

void FileStore::LoadBytes(Ref<String> path, Ref<Callback> callback, bool async)
{
    Request request{};
    request.path = path;
    request.callback = callback;
    request.async = async;
    if (!callback || String::IsNullOrEmpty(path))
        return Reject(request, nullptr);
    Start(request, false);
}

void FileStore::Delete(Ref<String> path)
{
    if (String::IsNullOrEmpty(path) || !IsStorePath(path))
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                   "The path is empty or lies outside the persistent data folder.");
    File::Delete(path);
}

bool FileStore::IsBusy()
{
    TarnicLock lock(m_Lock);
    return m_Busy;
}

bool FileStore::IsStorePath(Ref<String> path)
{
    namespace fs = std::filesystem;
    if (String::IsNullOrEmpty(path))
        return false;
    const std::string rootText = Utf8(VorlaEngine::Application::get_persistentDataPath());
    const std::string pathText = Utf8(path);
    if (rootText.empty() || pathText.find('\0') != std::string::npos)
        return false;
    fs::path root = fs::path(rootText).lexically_normal();
    if (!root.has_filename())
        root = root.parent_path();
    const fs::path target = fs::path(pathText).lexically_normal();
    if (!target.is_absolute() || !target.has_filename())
        return false;
    const fs::path relative = target.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

void FileStore::Start(Request& request, bool write)
{
    if (!IsStorePath(request.path)) {
        Reject(request, "lies outside the persistent data folder");
        return;
    }
    if (!write && !File::Exists(request.path)) {
        Reject(request, nullptr);
        return;
    }
    bool reentrant = false;
    {
        TarnicLock lock(m_Lock);
        // A synchronous request from a callback of the running request would wait for that
        // request, which waits for the callback: it is refused instead.
        reentrant = !request.async && m_Busy && m_RunningThread == CallingThreadId();
        if (!reentrant)
            request.turn = m_NextTurn++;
    }
    if (reentrant) {
        LogWorkerError("FileStore: a synchronous request made inside a store callback was refused");
        Reject(request, nullptr);
        return;
    }
    if (request.async) {
        FileStoreQueuedRequest* queued = TarnicNew<FileStoreQueuedRequest>();
        queued->m_Request = request;
        queued->m_Write = write;
        Ref<System::Threading::WaitCallback> run =
            TarnicNewDelegate<System::Threading::WaitCallback, &FileStore::RunQueued>(this);
        if (System::Threading::ThreadPool::QueueUserWorkItem(run, queued))
            return;
    }
    if (write)
        Write(request);
    else
        Read(request);
}

void FileStore::RunQueued(Ref<System::Object> state)
{
    FileStoreQueuedRequest* queued = TarnicCast<FileStoreQueuedRequest>(state.Get());
    if (queued->m_Write)
        Write(queued->m_Request);
    else
        Read(queued->m_Request);
}

void FileStore::Reject(const Request& request, const char* why)
{
    if (why != nullptr)
        LogWorkerError("FileStore: the request for \"" + Utf8(request.path) + "\" was refused: the path " + why);
    if (!request.callback)
        return;
    try {
        request.callback->Invoke(kNothingDone, request);
    } catch (const TarnicExceptionWrapper& wrapper) {
        LogWorkerError("FileStore: the callback raised " + ExceptionMessage(wrapper));
    }
}

// ---- admission ---------------------------------------------------------------------------

void FileStore::Admit(const Request& request)
{
    // Every request, synchronous ones too, waits for its turn: a request never runs beside
    // another one, whose scratch buffers, formatter and file it would share.
    TarnicLock lock(m_Lock);
    while (m_ServingTurn != request.turn)
        Monitor::Wait(m_Lock, kPollMilliseconds);
    m_Busy = true;
    m_RunningThread = CallingThreadId();
}

void FileStore::Release()
{
    TarnicLock lock(m_Lock);
    m_Busy = false;
    m_RunningThread = 0;
    ++m_ServingTurn;
    Monitor::PulseAll(m_Lock);
}

void FileStore::Complete(int32_t code, Request& request)
{
    // A failed read tries the backup copy once, still within its admission.
    if (code == kReadFailed && !request.path->Contains(m_BackupSuffix)) {
        Ref<String> backup = String::Concat(request.path, m_BackupSuffix);
        if (File::Exists(backup)) {
            request.path = backup;
            code = ReadAdmitted(request);
        }
    }
    if (request.callback) {
        try {
            request.callback->Invoke(code, request);
        } catch (const TarnicExceptionWrapper& wrapper) {
            LogWorkerError("FileStore: the callback raised " + ExceptionMessage(wrapper));
        }
    }
    Release();
}

// ---- write -------------------------------------------------------------------------------

void FileStore::Write(Request request)
{
    Admit(request);
    if (request.item) {
        try {
            Ref<MemoryStream> memory = TarnicNew<MemoryStream>();
            m_Formatter->Serialize(memory, ObjectOf(request.item));
            request.payload = memory->ToArray();
        } catch (const TarnicExceptionWrapper& wrapper) {
            LogWorkerError("FileStore: \"" + Utf8(request.path) + "\" was not written: " + ExceptionMessage(wrapper));
            return Complete(kWriteFailed, request);
        }
    }
    Ref<Array<uint8_t>> payload = request.payload;
    const int32_t n = payload->GetLength();
    const uint32_t checksum = Checksum(payload, 0, n);
    Ref<String> temporary = String::Concat(request.path, tarnic_string_new(kTemporarySuffix));
    Ref<FileStream> file;
    try {
        file = TarnicNew<FileStream>(temporary, System::IO::kFileModeCreate, System::IO::kFileAccessWrite,
                                     System::IO::kFileShareNone);
        Ref<BinaryWriter> writer = TarnicNew<BinaryWriter>(file);
        writer->Write(request.item ? request.item->GetFormatTag() : tarnic_string_new(kRawFileTag));
        writer->Write(request.item ? request.item->GetVersion() : int32_t(-1));
        writer->Write(n);
        writer->Write(checksum);
        writer->Write(static_cast<uint8_t>(request.encrypt ? 1 : 0));
        if (request.encrypt) {
            if (!Encrypt(file, payload, n))
                tarnic_raise_new_exception(System::IO::IOException::StaticClass(), "The payload was not enciphered.");
        } else {
            writer->Write(payload, 0, n);
        }
        file->Flush();
        file->Close();
        File::Move(temporary, request.path, true);
    } catch (const TarnicExceptionWrapper& wrapper) {
        CloseQuietly(file);
        try {
            File::Delete(temporary);
        } catch (const TarnicExceptionWrapper&) {
        }
        LogWorkerError("FileStore: \"" + Utf8(request.path) + "\" was not written: " + ExceptionMessage(wrapper));
        return Complete(kWriteFailed, request);
    }
    if (request.keepBackup) {
        // A copy made beside the backup and renamed over it, so the old backup stays whole
        // until the new one is; a failure leaves things as they were and is not reported.
        Ref<String> backup = String::Concat(request.path, m_BackupSuffix);
        Ref<String> backupTemporary = String::Concat(backup, tarnic_string_new(kTemporarySuffix));
        try {
            File::Copy(request.path, backupTemporary, true);
            File::Move(backupTemporary, backup, true);
        } catch (const TarnicExceptionWrapper&) {
            try {
                File::Delete(backupTemporary);
            } catch (const TarnicExceptionWrapper&) {
            }
        }
    }
    Complete(kWritten, request);
}

bool FileStore::Encrypt(Ref<System::IO::Stream> stream, Ref<Array<uint8_t>> data, int32_t count)
{
    try {
        Ref<BinaryWriter> writer = TarnicNew<BinaryWriter>(stream);
        const int32_t seed = System::DateTime::get_Now().get_Millisecond();
        writer->Write(seed);
        Ref<String> salt = MakeSaltText(seed);
        const uint32_t ticks = static_cast<uint32_t>(System::DateTime::get_Now().get_Ticks());
        Ref<Array<uint8_t>> passwordBytes = Array<uint8_t>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            passwordBytes[i] = static_cast<uint8_t>(ticks >> (8 * i));
        writer->Write(passwordBytes);
        Ref<String> password = System::Text::Encoding::get_Unicode()->GetString(passwordBytes);
        Ref<Array<uint8_t>> key;
        Ref<Array<uint8_t>> iv;
        DeriveKey(password, salt, 256, 128, key, iv);
        Ref<System::Security::Cryptography::Aes> aes = System::Security::Cryptography::Aes::Create();
        aes->set_Key(key);
        writer->Write(aes->EncryptCbc(data, 0, count, iv));
        return true;
    } catch (const TarnicExceptionWrapper&) {
        return false;
    }
}

// ---- read --------------------------------------------------------------------------------

void FileStore::Read(Request request)
{
    Admit(request);
    const int32_t code = ReadAdmitted(request);
    Complete(code, request);
}

int32_t FileStore::ReadAdmitted(Request& request)
{
    Ref<FileStream> file;
    std::string failure;
    try {
        file = TarnicNew<FileStream>(request.path, System::IO::kFileModeOpen, System::IO::kFileAccessRead,
                                     System::IO::kFileShareRead);
        Ref<BinaryReader> reader = TarnicNew<BinaryReader>(file);
        Ref<String> tag = reader->ReadString();
        const int32_t version = reader->ReadInt32();
        if (request.item && !String::Equals(tag, request.item->GetFormatTag())) {
            failure = "its format tag is not \"" + Utf8(request.item->GetFormatTag()) + "\"";
        } else {
            const int32_t n = reader->ReadInt32();
            const uint32_t stored = reader->ReadUInt32();
            const uint8_t enciphered = reader->ReadByte();
            request.encrypt = enciphered != 0;
            // The length is checked against what the file holds before anything is allocated.
            const int64_t needed = enciphered != 0 ? 8 + CipherLength(n < 0 ? 0 : n) : n;
            if (enciphered > 1)
                failure = "its enciphered flag is " + std::to_string(enciphered);
            else if (n < 0 || needed > file->GetRemaining())
                failure = "its payload length " + std::to_string(n) + " does not match the file";
            if (failure.empty()) {
                Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(n);
                if (enciphered != 0 ? !Decrypt(file, buffer, n) : file->Read(buffer, 0, n) != n)
                    failure = "its payload could not be read";
                file->Close();
                if (failure.empty() && Checksum(buffer, 0, n) != stored)
                    failure = "its checksum does not match";
                if (failure.empty() && request.item) {
                    Ref<System::Object> loaded = m_Formatter->Deserialize(TarnicNew<MemoryStream>(buffer));
                    IFileStoreItem* item = TarnicIsInst<IFileStoreItem>(loaded.Get());
                    if (item == nullptr) {
                        failure = "it holds no storable object";
                    } else {
                        const int32_t current = item->GetVersion();
                        if (version < current)
                            item->Upgrade(version);
                        else if (version > current)
                            failure =
                                "its version " + std::to_string(version) + " is newer than " + std::to_string(current);
                        // A failed load hands back the item it was given.
                        if (failure.empty())
                            request.item = item;
                    }
                }
                if (failure.empty())
                    request.payload = buffer;
            }
        }
    } catch (const TarnicExceptionWrapper& wrapper) {
        failure = ExceptionMessage(wrapper);
    }
    CloseQuietly(file);
    if (failure.empty())
        return kRead;
    LogWorkerError("FileStore: \"" + Utf8(request.path) + "\" was not read: " + failure);
    return kReadFailed;
}

bool FileStore::Decrypt(Ref<System::IO::Stream> stream, Ref<Array<uint8_t>> buffer, int32_t count)
{
    try {
        if (stream->Read(m_SeedScratch, 0, 4) != 4)
            return false;
        const uint8_t* s = m_SeedScratch->Data();
        const int32_t seed =
            static_cast<int32_t>(static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                                 static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24);
        Ref<String> salt = MakeSaltText(seed);
        if (stream->Read(m_PasswordScratch, 0, 4) != 4)
            return false;
        Ref<String> password = System::Text::Encoding::get_Unicode()->GetString(m_PasswordScratch);
        Ref<Array<uint8_t>> key;
        Ref<Array<uint8_t>> iv;
        DeriveKey(password, salt, 256, 128, key, iv);
        const int64_t length = CipherLength(count);
        if (length > stream->GetRemaining())
            return false;
        Ref<Array<uint8_t>> cipher = Array<uint8_t>::New(static_cast<int32_t>(length));
        if (stream->Read(cipher, 0, cipher->GetLength()) != cipher->GetLength())
            return false;
        Ref<System::Security::Cryptography::Aes> aes = System::Security::Cryptography::Aes::Create();
        aes->set_Key(key);
        Ref<Array<uint8_t>> plain = aes->DecryptCbc(cipher, 0, cipher->GetLength(), iv);
        if (plain->GetLength() != count)
            return false;
        std::memcpy(buffer->Data(), plain->Data(), static_cast<size_t>(count));
        return true;
    } catch (const TarnicExceptionWrapper&) {
        return false;
    }
}

// ---- checksum and keys -------------------------------------------------------------------

uint32_t FileStore::Checksum(Ref<Array<uint8_t>> data, int32_t start, int32_t end)
{
    if (data->GetLength() < end || start < 0)
        return 0;
    if (start >= end)
        return 0xFFFFFFFFu;
    const uint32_t* table = m_ChecksumTable->Data();
    const uint8_t* bytes = data->Data();
    uint32_t c = 0xFFFFFFFFu;
    for (int32_t i = start; i < end; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c;
}

Ref<String> FileStore::MakeSaltText(int32_t seed)
{
    // Knuth's subtractive generator (Numerical Recipes' ran3), seeded as stated, inextp 31.
    int32_t state[56] = {};
    const int32_t magnitude = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = kGeneratorSeed - magnitude;
    state[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i) {
        const int32_t k = (21 * i) % 55;
        state[k] = mk;
        mk = Normalise(WrapSub(mj, mk));
        mj = state[k];
    }
    for (int32_t round = 0; round < 4; ++round) {
        for (int32_t i = 1; i < 56; ++i)
            state[i] = Normalise(WrapSub(state[i], state[1 + (i + 30) % 55]));
    }
    int32_t inext = 0;
    int32_t inextp = 31;
    uint8_t* salt = m_SaltScratch->Data();
    for (int32_t b = 0; b < kSaltBytes; ++b) {
        if (++inext >= 56)
            inext = 1;
        if (++inextp >= 56)
            inextp = 1;
        const int32_t r = Normalise(WrapSub(state[inext], state[inextp]));
        state[inext] = r;
        const double sample = static_cast<double>(r) / kGeneratorBig;
        salt[b] = static_cast<uint8_t>(static_cast<int32_t>(sample * 256.0));
    }
    return System::Text::Encoding::get_Unicode()->GetString(m_SaltScratch);
}

void FileStore::DeriveKey(Ref<String> password, Ref<String> salt, int32_t keyBits, int32_t blockBits,
                          Ref<Array<uint8_t>>& key, Ref<Array<uint8_t>>& iv)
{
    Ref<Array<uint8_t>> saltBytes = System::Text::Encoding::get_UTF8()->GetBytes(salt);
    Ref<System::Security::Cryptography::Rfc2898DeriveBytes> derive =
        TarnicNew<System::Security::Cryptography::Rfc2898DeriveBytes>(password, saltBytes, kKeyDerivationIterations);
    key = derive->GetBytes(keyBits / 8);
    iv = derive->GetBytes(blockBits / 8);
}

} // namespace Game

using Game::FileStore;

TARNIC_DEFINE_INTERFACE(Game::IFileStoreItem, "Game", "IFileStoreItem", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, Game::IFileStoreItem, GetFormatTag);
    TARNIC_VIRTUAL_METHOD(b, Game::IFileStoreItem, GetVersion);
    TARNIC_VIRTUAL_METHOD(b, Game::IFileStoreItem, GetPath);
    TARNIC_VIRTUAL_METHOD(b, Game::IFileStoreItem, IsEncrypted);
    TARNIC_VIRTUAL_METHOD(b, Game::IFileStoreItem, KeepsBackup);
    TARNIC_VIRTUAL_METHOD(b, Game::IFileStoreItem, Upgrade);
})
TARNIC_DEFINE_STRUCT(Game::FileStore::Request, "Game", "Request", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&FileStore::StaticClass);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, payload);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, item);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, path);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, callback);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, encrypt);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, keepBackup);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, async);
    TARNIC_STRUCT_FIELD(b, FileStore::Request, turn);
})
TARNIC_DEFINE_CLASS(Game::FileStore::Callback, "Game", "Callback", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&FileStore::StaticClass);
    TarnicDelegateMembers<FileStore::Callback>(b);
})
TARNIC_DEFINE_CLASS(Game::FileStoreQueuedRequest, "Game", "FileStoreQueuedRequest", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(Game::FileStore, "Game", "FileStore", [](TarnicClassBuilder& b) {
    b.Field("formatter", &FileStore::m_Formatter, kTarnicFieldPrivate);
    b.Field("saltScratch", &FileStore::m_SaltScratch, kTarnicFieldPrivate);
    b.Field("backupSuffix", &FileStore::m_BackupSuffix, kTarnicFieldPrivate);
    b.Field("lockObject", &FileStore::m_Lock, kTarnicFieldPrivate);
    b.Field("seedScratch", &FileStore::m_SeedScratch, kTarnicFieldPrivate);
    b.Field("passwordScratch", &FileStore::m_PasswordScratch, kTarnicFieldPrivate);
    b.Field("busy", &FileStore::m_Busy, kTarnicFieldPrivate);
    b.Field("checksumTable", &FileStore::m_ChecksumTable, kTarnicFieldPrivate);
    TARNIC_METHOD(b, FileStore, Save);
    TARNIC_METHOD(b, FileStore, SaveBytes);
    TARNIC_METHOD(b, FileStore, Load);
    TARNIC_METHOD(b, FileStore, LoadBytes);
    TARNIC_METHOD(b, FileStore, Delete);
    TARNIC_METHOD(b, FileStore, IsBusy);
    TARNIC_METHOD(b, FileStore, Checksum);
    TARNIC_METHOD(b, FileStore, MakeSaltText);
    TARNIC_METHOD(b, FileStore, RunQueued);
})
