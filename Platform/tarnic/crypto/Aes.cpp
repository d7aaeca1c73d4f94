#include "Platform/tarnic/crypto/Aes.h"

#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System::Security::Cryptography {

namespace {

[[noreturn]] void RaiseCrypto(const char* message)
{
    tarnic_raise_new_exception(CryptographicException::StaticClass(), message);
}

const EVP_CIPHER* CipherFor(int32_t keyBytes)
{
    switch (keyBytes) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

struct ContextDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

Ref<Aes> Aes::Create()
{
    return TarnicNew<Aes>();
}

void Aes::set_Key(Ref<Array<uint8_t>> key)
{
    if (!key)
        tarnic_raise_argument_null("value");
    if (CipherFor(key->GetLength()) == nullptr)
        RaiseCrypto("Specified key is not a valid size for this algorithm.");
    Ref<Array<uint8_t>> copy = Array<uint8_t>::New(key->GetLength());
    std::memcpy(copy->Data(), key->Data(), static_cast<size_t>(key->GetLength()));
    m_Key = copy;
}

Ref<Array<uint8_t>> Aes::EncryptCbc(Ref<Array<uint8_t>> data, int32_t offset, int32_t count, Ref<Array<uint8_t>> iv)
{
    return Run(true, data, offset, count, iv);
}

Ref<Array<uint8_t>> Aes::DecryptCbc(Ref<Array<uint8_t>> data, int32_t offset, int32_t count, Ref<Array<uint8_t>> iv)
{
    if (count % 16 != 0)
        RaiseCrypto("The input data is not a complete block.");
    return Run(false, data, offset, count, iv);
}

Ref<Array<uint8_t>> Aes::Run(bool encrypt, Ref<Array<uint8_t>> data, int32_t offset, int32_t count,
                             Ref<Array<uint8_t>> iv)
{
    if (!data)
        tarnic_raise_argument_null("data");
    if (!iv)
        tarnic_raise_argument_null("iv");
    if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > data->GetLength())
        tarnic_raise_argument_out_of_range("count", "Offset and length were out of bounds for the array.");
    if (!m_Key)
        RaiseCrypto("No key is set.");
    if (iv->GetLength() != 16)
        RaiseCrypto("Specified initialization vector (IV) does not match the block size for this algorithm.");
    const int64_t capacity = static_cast<int64_t>(count) + 16;
    if (capacity > INT32_MAX)
        RaiseCrypto("The input data is too long.");
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), CipherFor(m_Key->GetLength()), nullptr, m_Key->Data(), iv->Data(),
                                      encrypt ? 1 : 0) != 1)
        RaiseCrypto("The cipher could not be set up.");
    Ref<Array<uint8_t>> out = Array<uint8_t>::New(static_cast<int32_t>(capacity));
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out->Data(), &written, data->Data() + offset, count) != 1 ||
        EVP_CipherFinal_ex(context.get(), out->Data() + written, &last) != 1)
        RaiseCrypto(encrypt ? "Encryption failed." : "Padding is invalid and cannot be removed.");
    const int32_t total = written + last;
    Ref<Array<uint8_t>> result = Array<uint8_t>::New(total);
    std::memcpy(result->Data(), out->Data(), static_cast<size_t>(total));
    std::memset(out->Data(), 0, static_cast<size_t>(capacity));
    return result;
}

Rfc2898DeriveBytes::Rfc2898DeriveBytes(Ref<String> password, Ref<Array<uint8_t>> salt, int32_t iterations)
{
    if (!password)
        tarnic_raise_argument_null("password");
    if (!salt)
        tarnic_raise_argument_null("salt");
    if (iterations < 1)
        tarnic_raise_argument_out_of_range("iterations", "Positive number required.");
    const std::string utf8 = tarnic_string_to_utf8(password.Get());
    m_Password = Array<uint8_t>::New(static_cast<int32_t>(utf8.size()));
    std::memcpy(m_Password->Data(), utf8.data(), utf8.size());
    m_Salt = Array<uint8_t>::New(salt->GetLength());
    std::memcpy(m_Salt->Data(), salt->Data(), static_cast<size_t>(salt->GetLength()));
    m_Iterations = iterations;
    m_Taken = 0;
}

Ref<Array<uint8_t>> Rfc2898DeriveBytes::GetBytes(int32_t count)
{
    if (count <= 0 || count > (1 << 20) - m_Taken)
        tarnic_raise_argument_out_of_range("cb", "Positive number required.");
    // The derived stream is a function of its length's blocks only: derive up to the end of
    // this request and hand out the part not taken before.
    const int32_t total = m_Taken + count;
    Ref<Array<uint8_t>> stream = Array<uint8_t>::New(total);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(m_Password->Data()), m_Password->GetLength(), m_Salt->Data(),
                          m_Salt->GetLength(), m_Iterations, EVP_sha1(), total, stream->Data()) != 1)
        RaiseCrypto("Key derivation failed.");
    Ref<Array<uint8_t>> result = Array<uint8_t>::New(count);
    std::memcpy(result->Data(), stream->Data() + m_Taken, static_cast<size_t>(count));
    m_Taken = total;
    return result;
}

} // namespace System::Security::Cryptography

using namespace System::Security::Cryptography;

TARNIC_DEFINE_CLASS(System::Security::Cryptography::CryptographicException, "System.Security.Cryptography",
                    "CryptographicException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::Security::Cryptography::Aes, "System.Security.Cryptography", "Aes",
                    [](TarnicClassBuilder& b) {
                        b.Field("KeyValue", &Aes::m_Key, kTarnicFieldPrivate);
                        TARNIC_METHOD(b, Aes, Create);
                        TARNIC_METHOD(b, Aes, EncryptCbc);
                        TARNIC_METHOD(b, Aes, DecryptCbc);
                    })
TARNIC_DEFINE_CLASS(System::Security::Cryptography::Rfc2898DeriveBytes, "System.Security.Cryptography",
                    "Rfc2898DeriveBytes", [](TarnicClassBuilder& b) {
                        b.Field("_password", &Rfc2898DeriveBytes::m_Password, kTarnicFieldPrivate);
                        b.Field("_salt", &Rfc2898DeriveBytes::m_Salt, kTarnicFieldPrivate);
                        b.Field("_iterations", &Rfc2898DeriveBytes::m_Iterations, kTarnicFieldPrivate);
                        TARNIC_METHOD(b, Rfc2898DeriveBytes, GetBytes);
                    })
