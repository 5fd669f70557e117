// Body encryption with OpenSSL's AES-128 in CBC mode. OpenSSL only ever sees whole blocks (its
// own padding is off); the carries and the PKCS#7 padding are ours, so pieces of any size work.
#include "pal_aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string.h>

struct PAL_AES {
    EVP_CIPHER_CTX* encryptCtx;
    EVP_CIPHER_CTX* decryptCtx;
    uint8_t key[16];
    uint8_t encryptCarry[16];
    size_t encryptCarryCount;
    uint8_t decryptCarry[16];
    size_t decryptCarryCount;
};

namespace {

constexpr size_t kBlock = 16;

bool setUp(EVP_CIPHER_CTX* ctx, const uint8_t* key, const uint8_t* iv, int encrypt) {
    if (EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt) != 1) return false;
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    return true;
}

// An empty piece (the end of a chunked reply, an empty text) may come without any bytes at all:
// memcpy must never see its null pointer.
void copyIn(uint8_t* to, const uint8_t* from, size_t length) {
    if (length > 0) memcpy(to, from, length);
}

// CBC over whole blocks; the working IV advances inside the OpenSSL context.
bool blocks(EVP_CIPHER_CTX* ctx, const uint8_t* input, size_t length, uint8_t* output) {
    while (length > 0) {
        size_t step = length > (1u << 30) ? (1u << 30) : length;
        int written = 0;
        if (EVP_CipherUpdate(ctx, output, &written, input, static_cast<int>(step)) != 1 ||
            static_cast<size_t>(written) != step)
            return false;
        input += step;
        output += step;
        length -= step;
    }
    return true;
}

} // namespace

PAL_AES* PAL_AES_New(void* context, const uint8_t* key, const uint8_t* iv) {
    (void)context;
    if (!key || !iv) return nullptr;
    PAL_AES* aes = static_cast<PAL_AES*>(calloc(1, sizeof(PAL_AES)));
    if (!aes) return nullptr;
    memcpy(aes->key, key, sizeof aes->key);
    aes->encryptCtx = EVP_CIPHER_CTX_new();
    aes->decryptCtx = EVP_CIPHER_CTX_new();
    if (!aes->encryptCtx || !aes->decryptCtx || !setUp(aes->encryptCtx, key, iv, 1) ||
        !setUp(aes->decryptCtx, key, iv, 0)) {
        PAL_AES_Free(aes);
        return nullptr;
    }
    return aes;
}

void PAL_AES_Reset(PAL_AES* aes, const uint8_t* iv) {
    if (!aes || !iv) return;
    // Both directions start again from the IV, and nothing carried from an earlier message
    // (a reply cut short, a failed final block) may leak into the next one.
    setUp(aes->encryptCtx, aes->key, iv, 1);
    setUp(aes->decryptCtx, aes->key, iv, 0);
    OPENSSL_cleanse(aes->encryptCarry, sizeof aes->encryptCarry);
    OPENSSL_cleanse(aes->decryptCarry, sizeof aes->decryptCarry);
    aes->encryptCarryCount = 0;
    aes->decryptCarryCount = 0;
}

PAL_Error_t PAL_AES_Encrypt(PAL_AES* aes, int isFinal, size_t length, const uint8_t* input, uint8_t* output,
                            size_t* outLength) {
    if (!aes || !outLength || (length > 0 && !input) || !output) return PAL_INVALID_ARGUMENT;
    size_t out = 0;
    *outLength = 0;
    if (aes->encryptCarryCount > 0 && aes->encryptCarryCount + length >= kBlock) {
        size_t fill = kBlock - aes->encryptCarryCount;
        copyIn(aes->encryptCarry + aes->encryptCarryCount, input, fill);
        if (!blocks(aes->encryptCtx, aes->encryptCarry, kBlock, output)) return PAL_FATAL_ERROR;
        out += kBlock;
        input += fill;
        length -= fill;
        aes->encryptCarryCount = 0;
    }
    if (aes->encryptCarryCount == 0) {
        size_t whole = length - length % kBlock;
        if (!blocks(aes->encryptCtx, input, whole, output + out)) return PAL_FATAL_ERROR;
        out += whole;
        input += whole;
        length -= whole;
    }
    copyIn(aes->encryptCarry + aes->encryptCarryCount, input, length);
    aes->encryptCarryCount += length;
    if (isFinal) {
        uint8_t pad = static_cast<uint8_t>(kBlock - aes->encryptCarryCount);
        memset(aes->encryptCarry + aes->encryptCarryCount, pad, pad);
        if (!blocks(aes->encryptCtx, aes->encryptCarry, kBlock, output + out)) return PAL_FATAL_ERROR;
        out += kBlock;
        aes->encryptCarryCount = 0;
    }
    *outLength = out;
    return PAL_OK;
}

PAL_Error_t PAL_AES_Decrypt(PAL_AES* aes, int isFinal, size_t length, const uint8_t* input, uint8_t* output,
                            size_t* outLength) {
    if (!aes || !outLength || (length > 0 && !input) || !output) return PAL_INVALID_ARGUMENT;
    *outLength = 0;
    size_t total = aes->decryptCarryCount + length;
    // Bytes that stay carried: a partial block, or else the last whole block (not final).
    size_t keep = total % kBlock;
    if (!isFinal && keep == 0 && total > 0) keep = kBlock;
    if (isFinal && (keep != 0 || total == 0)) {
        aes->decryptCarryCount = 0;
        return PAL_AES_INVALID_DATA;
    }
    size_t process = total - keep;
    size_t out = 0;
    if (process > 0 && aes->decryptCarryCount > 0) {
        // The carry is always a partial block or one whole block, so it can be completed here.
        size_t fill = kBlock - aes->decryptCarryCount;
        // process > 0 means carry + length reaches a whole block, so fill <= length.
        copyIn(aes->decryptCarry + aes->decryptCarryCount, input, fill);
        if (!blocks(aes->decryptCtx, aes->decryptCarry, kBlock, output)) return PAL_FATAL_ERROR;
        out += kBlock;
        input += fill;
        length -= fill;
        process -= kBlock;
        aes->decryptCarryCount = 0;
    }
    if (process > 0) {
        if (!blocks(aes->decryptCtx, input, process, output + out)) return PAL_FATAL_ERROR;
        out += process;
        input += process;
        length -= process;
    }
    copyIn(aes->decryptCarry + aes->decryptCarryCount, input, length);
    aes->decryptCarryCount += length;
    if (isFinal) {
        uint8_t pad = out > 0 ? output[out - 1] : 0;
        bool good = pad >= 1 && pad <= kBlock && pad <= out;
        for (size_t i = 0; good && i < pad; ++i) good = output[out - 1 - i] == pad;
        if (!good) {
            OPENSSL_cleanse(output, out);
            return PAL_AES_INVALID_DATA;
        }
        out -= pad;
    }
    *outLength = out;
    return PAL_OK;
}

void PAL_AES_Free(PAL_AES* aes) {
    if (!aes) return;
    EVP_CIPHER_CTX_free(aes->encryptCtx);
    EVP_CIPHER_CTX_free(aes->decryptCtx);
    OPENSSL_cleanse(aes, sizeof *aes);
    free(aes);
}
