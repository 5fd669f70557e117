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
// Back to the start of a message: the working IV becomes iv and both carries are emptied.
void PAL_AES_Reset(PAL_AES* aes, const uint8_t* iv);
// Encrypts length bytes. Not final: whole blocks are written and the rest is carried. Final: the
// carried bytes and the rest are padded (1-16 bytes of value 16 - remainder) and written too.
// output must hold length + 32 bytes; *outLength receives the bytes written.
PAL_Error_t PAL_AES_Encrypt(PAL_AES* aes, int isFinal, size_t length, const uint8_t* input, uint8_t* output,
                            size_t* outLength);
// Decrypts length bytes. Not final: every whole block but the last one is written (the last is
// held back for the padding check). Final: a partial block, no block at all, or a padding that is
// not 1-16 bytes all equal to their count gives PAL_AES_INVALID_DATA (and no output); otherwise
// the text without its padding is written. output must hold length + 16 bytes.
PAL_Error_t PAL_AES_Decrypt(PAL_AES* aes, int isFinal, size_t length, const uint8_t* input, uint8_t* output,
                            size_t* outLength);
void PAL_AES_Free(PAL_AES* aes);
