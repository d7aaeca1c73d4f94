// System.Security.Cryptography: AES in CBC mode with PKCS#7 padding, and PBKDF2 (RFC 2898)
// over HMAC-SHA1, both over OpenSSL's EVP layer. Keys of 16, 24 or 32 bytes select
// AES-128, -192 or -256; the IV is one 16-byte block.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"

namespace System::Security::Cryptography {

class CryptographicException : public SystemException
{
    TARNIC_CLASS(CryptographicException, SystemException)
    explicit CryptographicException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "Error occurred during a cryptographic operation."; }
};

class Aes final : public Object
{
    TARNIC_CLASS(Aes, Object)

    static Ref<Aes> Create();

    Ref<Array<uint8_t>> get_Key() { return m_Key; }
    // A length other than 16, 24 or 32 raises CryptographicException.
    void set_Key(Ref<Array<uint8_t>> key);

    // data[offset .. offset + count) enciphered under the key and the 16-byte iv, padded
    // with PKCS#7: 16 * (count / 16 + 1) bytes.
    Ref<Array<uint8_t>> EncryptCbc(Ref<Array<uint8_t>> data, int32_t offset, int32_t count, Ref<Array<uint8_t>> iv);
    // The plaintext; a length that is no whole number of blocks or a bad padding raises
    // CryptographicException.
    Ref<Array<uint8_t>> DecryptCbc(Ref<Array<uint8_t>> data, int32_t offset, int32_t count, Ref<Array<uint8_t>> iv);

    Ref<Array<uint8_t>> m_Key;

private:
    Ref<Array<uint8_t>> Run(bool encrypt, Ref<Array<uint8_t>> data, int32_t offset, int32_t count,
                            Ref<Array<uint8_t>> iv);
};

class Rfc2898DeriveBytes final : public Object
{
    TARNIC_CLASS_WITH_CTORS(Rfc2898DeriveBytes, Object)

    // The password is taken as its UTF-8 bytes; fewer than 1 iteration raises
    // System.ArgumentOutOfRangeException.
    Rfc2898DeriveBytes(Ref<String> password, Ref<Array<uint8_t>> salt, int32_t iterations);

    // The next count bytes of the derived stream (HMAC-SHA1): successive calls continue it.
    Ref<Array<uint8_t>> GetBytes(int32_t count);

    Ref<Array<uint8_t>> m_Password;
    Ref<Array<uint8_t>> m_Salt;
    int32_t m_Iterations;
    int32_t m_Taken;
};

} // namespace System::Security::Cryptography
