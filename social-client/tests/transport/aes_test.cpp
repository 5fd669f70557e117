// Body encryption: lengths, vectors made by the openssl command line at test time, pieces of any
// size, and padding that must fail closed.
#include "pal_aes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kKey = "Ab3dEf7hIj1lMn5p";
const uint8_t* keyBytes() { return reinterpret_cast<const uint8_t*>(kKey.data()); }

std::string hex(const std::string& bytes) {
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Ciphertext of the openssl command line tool for the same key and IV.
std::string opensslEncrypt(const std::string& plaintext) {
    char dir[] = "/tmp/sc-aes-XXXXXX";
    if (!mkdtemp(dir)) return "";
    std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
    std::ofstream(in, std::ios::binary) << plaintext;
    std::string command = "openssl enc -aes-128-cbc -K " + hex(kKey) + " -iv " + hex(kKey) + " -in " + in + " -out " + out;
    int rc = std::system(command.c_str());
    std::ifstream f(out, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(dir);
    return rc == 0 ? ss.str() : "";
}

struct Aes {
    PAL_AES* aes = PAL_AES_New(nullptr, keyBytes(), keyBytes());
    ~Aes() { PAL_AES_Free(aes); }

    // Feeds the input in the given pieces (the rest in one last piece), the last one final. Each
    // call writes into a buffer of exactly the size the header promises, so an overrun is an
    // ASan finding; an empty piece comes without any bytes (a null pointer). With emptyLast the
    // final call is one more empty piece, as at the end of a chunked reply.
    PAL_Error_t run(bool encrypt, const std::string& input, const std::vector<size_t>& pieces, std::string& output,
                    bool emptyLast = false) {
        PAL_AES_Reset(aes, keyBytes());
        output.clear();
        size_t offset = 0;
        std::vector<size_t> all = pieces;
        size_t sum = 0;
        for (size_t p : pieces) sum += p;
        all.push_back(input.size() - sum);
        if (emptyLast) all.push_back(0);
        for (size_t i = 0; i < all.size(); ++i) {
            size_t size = encrypt ? PAL_AES_ENCRYPT_OUTPUT_SIZE(all[i]) : PAL_AES_DECRYPT_OUTPUT_SIZE(all[i]);
            auto* out = static_cast<uint8_t*>(malloc(size));
            size_t written = 0;
            auto* in = all[i] ? reinterpret_cast<const uint8_t*>(input.data()) + offset : nullptr;
            int last = i + 1 == all.size();
            PAL_Error_t rc = encrypt ? PAL_AES_Encrypt(aes, last, all[i], in, out, &written)
                                     : PAL_AES_Decrypt(aes, last, all[i], in, out, &written);
            EXPECT_LE(written, size);
            if (rc == PAL_OK) output.append(reinterpret_cast<char*>(out), written);
            free(out);
            if (rc != PAL_OK) return rc;
            offset += all[i];
        }
        return PAL_OK;
    }
};

TEST(AesTest, CiphertextLengthIsTheNextWholeBlock) {
    const struct {
        size_t plain, cipher;
    } table[] = {{0, 16}, {1, 16}, {5, 16}, {15, 16}, {16, 32}, {17, 32}, {8192, 8208}, {8193, 8208}};
    Aes aes;
    for (auto row : table) {
        std::string text(row.plain, 'x'), out, back;
        ASSERT_EQ(aes.run(true, text, {}, out), PAL_OK);
        EXPECT_EQ(out.size(), row.cipher) << row.plain;
        ASSERT_EQ(aes.run(false, out, {}, back), PAL_OK);
        EXPECT_EQ(back, text);
    }
}

TEST(AesTest, MatchesTheOpensslCommandLine) {
    const std::string texts[] = {"[{\"a\":1}]", "0123456789abcdef", "", std::string(1000, 'q') + "\xc3\xa9"};
    Aes aes;
    for (const std::string& text : texts) {
        std::string expected = opensslEncrypt(text);
        ASSERT_FALSE(expected.empty());
        std::string out;
        ASSERT_EQ(aes.run(true, text, {}, out), PAL_OK);
        EXPECT_EQ(hex(out), hex(expected)) << text.size();
    }
    // The same fixed IV for every message: two equal texts give equal bodies.
    std::string a, b;
    aes.run(true, "same", {}, a);
    aes.run(true, "same", {}, b);
    EXPECT_EQ(a, b);
}

TEST(AesTest, PiecesOfAnySizeGiveTheSameOutput) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
    Aes aes;
    std::string whole, cipher;
    ASSERT_EQ(aes.run(true, text, {}, whole), PAL_OK);
    std::mt19937 rng(7);
    const std::vector<std::vector<size_t>> fixed = {{7, 9, 16}, {1, 1, 1, 13}, {16, 16}, {0, 0, 500}, {999}};
    for (int round = 0; round < 40; ++round) {
        std::vector<size_t> pieces;
        if (round < static_cast<int>(fixed.size())) {
            pieces = fixed[round];
        } else {
            size_t left = text.size();
            while (left > 0) {
                size_t n = std::min<size_t>(left, rng() % 40);
                pieces.push_back(n);
                left -= n;
            }
            pieces.pop_back();
        }
        ASSERT_EQ(aes.run(true, text, pieces, cipher), PAL_OK);
        EXPECT_EQ(cipher, whole) << round;
        std::string back;
        ASSERT_EQ(aes.run(false, whole, pieces, back), PAL_OK);
        EXPECT_EQ(back, text) << round;
    }
}

TEST(AesTest, EmptyPiecesWithoutBytes) {
    Aes aes;
    // An empty text is one block of padding, also when it comes without any bytes.
    std::string empty;
    ASSERT_EQ(aes.run(true, "", {}, empty), PAL_OK);
    EXPECT_EQ(empty.size(), 16u);
    std::string back = "x";
    ASSERT_EQ(aes.run(false, empty, {}, back), PAL_OK);
    EXPECT_EQ(back, "");
    // A chunked reply: pieces that are not last, then one empty last piece.
    std::string text(100, 'r'), cipher, whole;
    ASSERT_EQ(aes.run(true, text, {}, whole), PAL_OK);
    const std::vector<std::vector<size_t>> splits = {{}, {1}, {16}, {15, 1, 16}, {0, 7, 0, 9, 64}, {whole.size()}};
    for (const auto& pieces : splits) {
        std::vector<size_t> notLast = pieces;
        size_t sum = 0;
        for (size_t p : notLast) sum += p;
        if (sum < whole.size()) notLast.push_back(whole.size() - sum); // every byte before the empty end
        ASSERT_EQ(aes.run(false, whole, notLast, back, true), PAL_OK) << notLast.size();
        EXPECT_EQ(back, text);
        ASSERT_EQ(aes.run(true, text, {7, 93}, cipher, true), PAL_OK);
        EXPECT_EQ(cipher, whole);
    }
}

TEST(AesTest, OutputSizeHoldsForEveryCarryAndLength) {
    // Whatever an earlier piece left carried (0 to 16 bytes), one call never writes more than
    // the size the header gives for its length, and some split reaches that size.
    Aes aes;
    std::string cipher;
    ASSERT_EQ(aes.run(true, std::string(200, 'c'), {}, cipher), PAL_OK);
    for (int encrypt = 0; encrypt <= 1; ++encrypt) {
        size_t most = 0, bound = 0;
        for (size_t carry = 0; carry <= 16; ++carry) {
            for (size_t length = 0; length <= 48 && carry + length <= cipher.size(); ++length) {
                for (int final = 0; final <= 1; ++final) {
                    PAL_AES_Reset(aes.aes, keyBytes());
                    size_t size = encrypt ? PAL_AES_ENCRYPT_OUTPUT_SIZE(length) : PAL_AES_DECRYPT_OUTPUT_SIZE(length);
                    auto* out = static_cast<uint8_t*>(malloc(size + 64));
                    size_t written = 0;
                    const auto* in = reinterpret_cast<const uint8_t*>(cipher.data());
                    // Leave carry bytes behind: a non-final call with them alone.
                    if (encrypt)
                        PAL_AES_Encrypt(aes.aes, 0, carry, carry ? in : nullptr, out, &written);
                    else
                        PAL_AES_Decrypt(aes.aes, 0, carry, carry ? in : nullptr, out, &written);
                    written = 0;
                    auto* exact = static_cast<uint8_t*>(malloc(size));
                    if (encrypt)
                        PAL_AES_Encrypt(aes.aes, final, length, length ? in + carry : nullptr, exact, &written);
                    else
                        PAL_AES_Decrypt(aes.aes, final, length, length ? in + carry : nullptr, exact, &written);
                    EXPECT_LE(written, size) << "carry " << carry << " length " << length << " final " << final;
                    if (length == 17) {
                        most = std::max(most, written);
                        bound = size;
                    }
                    free(exact);
                    free(out);
                }
            }
        }
        EXPECT_EQ(most, bound) << (encrypt ? "encrypt" : "decrypt") << ": the size is exact, not only enough";
    }
}

// Builds a ciphertext whose decrypted last block ends with the given bytes.
std::string withPadding(const std::string& tail) {
    std::string block = std::string(16 - tail.size(), 'p') + tail;
    std::string text = std::string(16, 't') + block;
    Aes aes;
    std::string out;
    aes.run(true, text, {}, out);
    return out.substr(0, 32); // drop the block of our own padding: the text's last block is the pad
}

TEST(AesTest, BadPaddingFailsClosed) {
    Aes aes;
    std::string out;
    EXPECT_EQ(aes.run(false, withPadding(std::string(1, '\x00')), {}, out), PAL_AES_INVALID_DATA);
    EXPECT_EQ(aes.run(false, withPadding(std::string(1, '\x11')), {}, out), PAL_AES_INVALID_DATA);
    EXPECT_EQ(aes.run(false, withPadding(std::string("\x02\x03\x03", 3)), {}, out), PAL_AES_INVALID_DATA);
    EXPECT_EQ(aes.run(false, withPadding(std::string("\x01\x02", 2)), {}, out), PAL_AES_INVALID_DATA);
    // A whole block of 16 is fine; a pad equal to the length too.
    EXPECT_EQ(aes.run(false, withPadding(std::string(16, '\x10')), {}, out), PAL_OK);
    EXPECT_EQ(out, std::string(16, 't'));
    std::string good;
    aes.run(true, "hello", {}, good);
    EXPECT_EQ(aes.run(false, good.substr(0, 15), {}, out), PAL_AES_INVALID_DATA); // partial block
    EXPECT_EQ(aes.run(false, "", {}, out), PAL_AES_INVALID_DATA);                 // no block at all
    EXPECT_EQ(aes.run(false, good + "x", {}, out), PAL_AES_INVALID_DATA);
}

TEST(AesTest, ResetDropsWhatAnEarlierMessageLeftCarried) {
    Aes aes;
    std::string good;
    aes.run(true, "the reply text", {}, good);
    // A reply cut off after 5 bytes leaves a carry behind.
    PAL_AES_Reset(aes.aes, keyBytes());
    uint8_t out[64];
    size_t written = 99;
    ASSERT_EQ(PAL_AES_Decrypt(aes.aes, 0, 5, reinterpret_cast<const uint8_t*>(good.data()), out, &written), PAL_OK);
    EXPECT_EQ(written, 0u);
    std::string back;
    ASSERT_EQ(aes.run(false, good, {}, back), PAL_OK); // run() resets first
    EXPECT_EQ(back, "the reply text");
    // The same for the encryption carry.
    PAL_AES_Reset(aes.aes, keyBytes());
    ASSERT_EQ(PAL_AES_Encrypt(aes.aes, 0, 3, reinterpret_cast<const uint8_t*>("abc"), out, &written), PAL_OK);
    std::string again;
    ASSERT_EQ(aes.run(true, "the reply text", {}, again), PAL_OK);
    EXPECT_EQ(again, good);
}

} // namespace
