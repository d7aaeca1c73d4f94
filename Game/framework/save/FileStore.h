// Game.FileStore: writes and reads the game's files in the persistent data folder. A file
// is a header (format tag, version, payload length, checksum, enciphered flag) and the
// payload: an item serialized by the save-record codec, or bytes the caller hands over,
// optionally enciphered (AES-256-CBC under a key derived from a seed and password bytes
// stored in clear before the ciphertext: obfuscation, not secrecy).
//
// Requests run at once or as thread-pool work items; either way they are admitted one at a
// time in the order they were made (the lock object's monitor guards the busy flag and the
// turn counters), and the outcome goes to the optional callback as a result code:
// 0 nothing done, 1 written, 10 read, -1 write failed, -10 read failed. A write goes to a
// temporary file that is flushed, closed and renamed over the target, so a failed or killed
// write leaves the previous file whole. A failed read tries the backup copy once.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace System::IO {
class Stream;
}

namespace Game {

class IFileStoreItem;
class SaveRecordCodec;

class FileStore final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(FileStore, System::Object)

    class Callback;

    // One request; each stage works on its own copy.
    struct Request
    {
        TARNIC_STRUCT(Request)
        Ref<Array<uint8_t>> payload;
        Ref<IFileStoreItem> item;
        Ref<System::String> path;
        Ref<Callback> callback;
        bool encrypt;
        bool keepBackup;
        bool async;
        int64_t turn; // the admission turn, taken when the request is accepted
    };

    class Callback : public System::DelegateOf<void(int32_t, Request)>
    {
        TARNIC_DELEGATE(Callback, void(int32_t, Request))
    };

    static constexpr int32_t kNothingDone = 0;
    static constexpr int32_t kWritten = 1;
    static constexpr int32_t kRead = 10;
    static constexpr int32_t kWriteFailed = -1;
    static constexpr int32_t kReadFailed = -10;

    static constexpr const char* kRawFileTag = "VorlaRawFile";
    static constexpr const char* kBackupSuffix = ".bak";
    // Beside the target while a write is under way; renamed over it once whole.
    static constexpr const char* kTemporarySuffix = ".tmp";
    static constexpr int32_t kPollMilliseconds = 30;
    static constexpr int32_t kKeyDerivationIterations = 50;

    FileStore();

    void Save(Ref<IFileStoreItem> item, Ref<Callback> callback, bool async);
    void SaveBytes(Ref<Array<uint8_t>> data, Ref<System::String> path, bool encrypt, Ref<Callback> callback,
                   bool async);
    void Load(Ref<IFileStoreItem> item, Ref<Callback> callback, bool async);
    void LoadBytes(Ref<System::String> path, Ref<Callback> callback, bool async);
    // Deletes the file (a missing one is no error). A null, empty or invalid path, or one
    // outside the persistent data folder, raises System.ArgumentException; other failures
    // System.IO.IOException.
    static void Delete(Ref<System::String> path);
    bool IsBusy();

    // Reflected CRC-32 steps over data[start .. end) without the final inversion: 0 when end
    // lies past the data (or start before it), 0xFFFFFFFF for an empty range.
    uint32_t Checksum(Ref<Array<uint8_t>> data, int32_t start, int32_t end);
    // The salt text of a seed: 20 generator bytes read as UTF-16LE (10 code units).
    Ref<System::String> MakeSaltText(int32_t seed);
    // PBKDF2-HMAC-SHA1 (50 iterations) of the texts' UTF-8 bytes: keyBits / 8 key bytes,
    // then blockBits / 8 IV bytes.
    static void DeriveKey(Ref<System::String> password, Ref<System::String> salt, int32_t keyBits, int32_t blockBits,
                          Ref<Array<uint8_t>>& key, Ref<Array<uint8_t>>& iv);
    // True when path lies inside the persistent data folder once normalised.
    static bool IsStorePath(Ref<System::String> path);

    Ref<SaveRecordCodec> m_Formatter;
    Ref<Array<uint8_t>> m_SaltScratch;
    Ref<System::String> m_BackupSuffix;
    Ref<System::Object> m_Lock;
    Ref<Array<uint8_t>> m_SeedScratch;
    Ref<Array<uint8_t>> m_PasswordScratch;
    bool m_Busy;
    Ref<Array<uint32_t>> m_ChecksumTable;
    int64_t m_NextTurn;      // the turn the next accepted request takes
    int64_t m_ServingTurn;   // the turn that may run now
    int64_t m_RunningThread; // the thread running the admitted request; 0 when none

    // Thread-pool entry of a queued request (the state is a boxed request).
    void RunQueued(Ref<System::Object> state);

private:
    // Validates the path (code 0 and an error otherwise), takes the request's turn and runs
    // the stage here or on the pool.
    void Start(Request& request, bool write);
    void Admit(const Request& request);
    void Write(Request request);
    void Read(Request request);
    int32_t ReadAdmitted(Request& request);
    void Complete(int32_t code, Request& request);
    void Release();
    bool Encrypt(Ref<System::IO::Stream> stream, Ref<Array<uint8_t>> data, int32_t count);
    bool Decrypt(Ref<System::IO::Stream> stream, Ref<Array<uint8_t>> buffer, int32_t count);
    static void Reject(const Request& request, const char* why);
};

} // namespace Game
