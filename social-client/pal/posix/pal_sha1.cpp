// SHA-1 and HMAC-SHA1 on libcrypto.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "pal.h"

// Computes SHA-1 and HMAC-SHA1, either in one call or step by step through Init, Update and
// Result. Init allocates the libcrypto context and Result frees it, so a successful Init must be
// followed by Result even if the digest is no longer wanted. Apart from Init, failures are not
// returned: a failed final step or one-shot call leaves an all-zero digest.
SC_Bool PAL_SHA1_Init(PAL_SHA1_Context* sha) {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    sha->digest = digest;
    sha->finished = SC_FALSE;
    if (!digest || EVP_DigestInit_ex(digest, EVP_sha1(), nullptr) != 1) {
        EVP_MD_CTX_free(digest);
        sha->digest = nullptr;
        return SC_FALSE;
    }
    return SC_TRUE;
}

void PAL_SHA1_Update(PAL_SHA1_Context* sha, const void* bytes, size_t length) {
    // After a failed Init or a finished Result there is no context, so further data is ignored.
    if (!sha->digest || sha->finished || length == 0) return;
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(sha->digest), bytes, length);
}

void PAL_SHA1_Process(PAL_SHA1_Context* sha, const uint8_t block[PAL_SHA1_BLOCK_SIZE]) {
    PAL_SHA1_Update(sha, block, PAL_SHA1_BLOCK_SIZE);
}

void PAL_SHA1_Result(PAL_SHA1_Context* sha, uint8_t digest[PAL_SHA1_DIGEST_SIZE]) {
    auto* context = static_cast<EVP_MD_CTX*>(sha->digest);
    unsigned int size = 0;
    if (!context || EVP_DigestFinal_ex(context, digest, &size) != 1 || size != PAL_SHA1_DIGEST_SIZE) {
        for (int i = 0; i < PAL_SHA1_DIGEST_SIZE; ++i) digest[i] = 0;
    }
    EVP_MD_CTX_free(context);
    // Clearing the pointer prevents a second free, but calling Result again overwrites the digest
    // with zeros.
    sha->digest = nullptr;
    sha->finished = SC_TRUE;
}

void PAL_SHA1(const void* bytes, uint8_t digest[PAL_SHA1_DIGEST_SIZE], size_t length) {
    unsigned int size = 0;
    if (EVP_Digest(bytes, length, digest, &size, EVP_sha1(), nullptr) != 1) {
        for (int i = 0; i < PAL_SHA1_DIGEST_SIZE; ++i) digest[i] = 0;
    }
}

void PAL_HMAC_SHA1(const void* key, const void* message, uint8_t digest[PAL_SHA1_DIGEST_SIZE], size_t keyLength,
                   size_t messageLength) {
    unsigned int size = 0;
    static const uint8_t kEmpty = 0;
    // For a zero length, the address of a static byte replaces the caller's pointer, which may
    // then be null.
    if (!HMAC(EVP_sha1(), keyLength ? key : &kEmpty, static_cast<int>(keyLength),
              static_cast<const unsigned char*>(messageLength ? message : &kEmpty), messageLength, digest, &size)) {
        for (int i = 0; i < PAL_SHA1_DIGEST_SIZE; ++i) digest[i] = 0;
    }
}

void PAL_HMAC_SHA1_Base64(const void* key, const void* message, char* text, size_t keyLength, size_t messageLength) {
    uint8_t digest[PAL_SHA1_DIGEST_SIZE];
    PAL_HMAC_SHA1(key, message, digest, keyLength, messageLength);
    // The 20 digest bytes take 28 characters in padded Base64. No size for text is passed on, so
    // the caller must provide the room.
    PAL_Base64Encode(digest, text, sizeof digest);
}
