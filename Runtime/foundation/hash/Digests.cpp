#include "Runtime/foundation/hash/Digests.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

namespace {

// False only when the library cannot run the digest; the output is then zero.
bool Digest(const EVP_MD* type, const void* bytes, size_t length, uint8_t* out, unsigned int size)
{
    std::memset(out, 0, size);
    unsigned int written = 0;
    const bool ok =
        EVP_Digest(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0, out, &written, type, nullptr) == 1;
    return ok && written == size;
}

} // namespace

bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16])
{
    Digest(EVP_md5(), bytes, length, digest, 16);
    return true;
}

EngineString ComputeSHA1Hex(const void* bytes, size_t length)
{
    uint8_t digest[20];
    Digest(EVP_sha1(), bytes, length, digest, sizeof(digest));
    char text[41];
    for (int i = 0; i < 20; ++i)
        std::snprintf(text + i * 2, 3, "%02x", digest[i]);
    return EngineString(text, 40);
}
