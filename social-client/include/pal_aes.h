// AES-128-CBC of the client's message bodies, with PKCS#7 padding, fed in pieces of any size.
// The context keeps one carried partial block per direction, so a text may arrive in arbitrary
// splits and give the same output as one piece.
#pragma once

#include "sc_types.h"

#include <stddef.h>
#include <stdint.h>

typedef struct PAL_AES PAL_AES;

// A context with both key schedules and the working IV set to iv (16 bytes each); null on failure.
PAL_AES* PAL_AES_New(void* context, const uint8_t* key, const uint8_t* iv);
// The most bytes one call writes for length bytes of input, whatever earlier calls left carried
// and whether it is final. Encrypt: the input rounded up to whole blocks plus one block (a
// carried partial block that this piece completes, or the padding block). Decrypt: the whole
// blocks of the input plus one (the block held back from the piece before).
#define PAL_AES_ENCRYPT_OUTPUT_SIZE(length) ((((length) + 15) / 16 + 1) * 16)
#define PAL_AES_DECRYPT_OUTPUT_SIZE(length) (((length) / 16 + 1) * 16)

// Back to the start of a message: the working IV becomes iv and both carries are emptied.
void PAL_AES_Reset(PAL_AES* aes, const uint8_t* iv);
// Encrypts length bytes. Not final: whole blocks are written and the rest is carried. Final: the
// carried bytes and the rest are padded (1-16 bytes of value 16 - remainder) and written too.
// output must hold PAL_AES_ENCRYPT_OUTPUT_SIZE(length) bytes; *outLength receives the bytes written. input
// may be null when length is 0.
PAL_Error_t PAL_AES_Encrypt(PAL_AES* aes, int isFinal, size_t length, const uint8_t* input, uint8_t* output,
                            size_t* outLength);
// Decrypts length bytes. Not final: every whole block but the last one is written (the last is
// held back for the padding check). Final: a partial block, no block at all, or a padding that is
// not 1-16 bytes all equal to their count gives PAL_AES_INVALID_DATA (and no output); otherwise
// the text without its padding is written. output must hold PAL_AES_DECRYPT_OUTPUT_SIZE(length) bytes;
// input may be null when length is 0 (the empty last piece of a chunked reply).
PAL_Error_t PAL_AES_Decrypt(PAL_AES* aes, int isFinal, size_t length, const uint8_t* input, uint8_t* output,
                            size_t* outLength);
void PAL_AES_Free(PAL_AES* aes);
