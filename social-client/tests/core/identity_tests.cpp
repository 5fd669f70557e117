// SHA-1, HMAC-SHA1, Base64 and the device identity read from the property store.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "pal.h"
#include "pal_pps.h"
#include "test_support.h"

namespace {

// Writes two lower-case digits for each byte, leading zero included, so a 20-byte digest becomes
// 40 characters that compare directly with the published text.
std::string hex(const uint8_t* bytes, size_t n) {
    std::string s;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        s += two;
    }
    return s;
}

// Hashes each message in three ways that must agree: in one call, in uneven pieces, and as whole
// blocks followed by the rest. The 56-byte message matters for the padding: with the end mark and
// the 8-byte length it no longer fits into one 64-byte block.
TEST(SHA1, PublishedVectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        uint8_t digest[PAL_SHA1_DIGEST_SIZE];
        PAL_SHA1(c.message.data(), digest, c.message.size());
        EXPECT_EQ(hex(digest, sizeof digest), c.digest) << c.message.substr(0, 10);
        // The same in uneven pieces.
        PAL_SHA1_Context sha;
        ASSERT_TRUE(PAL_SHA1_Init(&sha));
        // Piece sizes run 1, 4, 13, 40, 121, 364, 93 and so on, never above 1000, so pieces start
        // and end at many positions within a block. The last one is clipped to what is left: "abc"
        // is fed as 1 byte and then 2. The empty message gets no update at all.
        for (size_t at = 0, piece = 1; at < c.message.size(); at += piece, piece = piece * 3 % 1000 + 1) {
            PAL_SHA1_Update(&sha, c.message.data() + at, std::min(piece, c.message.size() - at));
        }
        uint8_t pieces[PAL_SHA1_DIGEST_SIZE];
        PAL_SHA1_Result(&sha, pieces);
        EXPECT_EQ(hex(pieces, sizeof pieces), c.digest);
        // Whole blocks, then the rest.
        ASSERT_TRUE(PAL_SHA1_Init(&sha));
        size_t at = 0;
        for (; at + PAL_SHA1_BLOCK_SIZE <= c.message.size(); at += PAL_SHA1_BLOCK_SIZE) {
            // Blocks given directly must also count towards the message length, which is part of
            // the final padding; otherwise the digest would differ.
            PAL_SHA1_Process(&sha, reinterpret_cast<const uint8_t*>(c.message.data()) + at);
        }
        // The rest may be empty: 1000000 bytes are exactly 15625 blocks of 64, so this update gets
        // length 0. The 56-byte message has no whole block and passes through here entirely.
        PAL_SHA1_Update(&sha, c.message.data() + at, c.message.size() - at);
        PAL_SHA1_Result(&sha, pieces);
        EXPECT_EQ(hex(pieces, sizeof pieces), c.digest);
    }
}

// Keys longer than the 64-byte block are first replaced by their own SHA-1 digest; the two 80-byte
// keys take that path, the others are used as they are. Both lengths are passed after the buffers,
// key length first.
TEST(HMAC_SHA1, PublishedVectors) {
    struct Case {
        std::string key, message;
        const char* digest;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) {
        uint8_t digest[PAL_SHA1_DIGEST_SIZE];
        PAL_HMAC_SHA1(c.key.data(), c.message.data(), digest, c.key.size(), c.message.size());
        EXPECT_EQ(hex(digest, sizeof digest), c.digest);
    }
    // 20 digest bytes give 28 Base64 characters, and one more byte holds the terminator.
    char text[29];
    // The 4 and 28 are the lengths of key and message. That 28 is also the length of the output is
    // a coincidence; the size of the output buffer is not passed.
    PAL_HMAC_SHA1_Base64("Jefe", "what do ya want for nothing?", text, 4, 28);
    EXPECT_STREQ(text, "7/zfauXrL6LSdBbV8YTfnCWafHk=");
}

// The prefixes of "foobar" go through two, one and no padding characters. The bytes ff fe fb reach
// the end of the alphabet, and the two zero bytes need an explicit length because the literal
// would otherwise end at the first one.
TEST(Base64, PublishedVectors) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfb", "//77"},
        {std::string("\0\0", 2), "AAA="},
    };
    for (const Case& c : cases) {
        char text[16];
        // Filled with a character that Base64 never uses, so a terminator that was not written
        // shows up, even for the empty input.
        std::memset(text, '#', sizeof text);
        PAL_Base64Encode(c.bytes.data(), text, c.bytes.size());
        EXPECT_STREQ(text, c.text);
        // The macro counts the text without its terminator: 0 for no bytes, 4 for one byte, 8 for
        // six. A buffer needs one byte more.
        EXPECT_EQ(std::strlen(text), PAL_BASE64_LENGTH(c.bytes.size()));
    }
}

struct Device : ::testing::Test {
    sctest::ClientEnvironment env;
    PAL_Context context{};
    // PAL_LoadDeviceInfo leaves these three strings in the context. It is a plain member here, not
    // made by PAL_Init, so the fixture has to free them.
    void TearDown() override {
        PAL_Free(context.systemName);
        PAL_Free(context.systemVersion);
        PAL_Free(context.deviceUniqueIdentifier);
    }
    // A getter hands out a string that the caller frees, separate from those TearDown releases.
    // The getter must return 0; a null text becomes "<null>" so that it fails a comparison instead
    // of crashing it.
    std::string get(int (*getter)(PAL_Context*, char**)) {
        char* text = nullptr;
        EXPECT_EQ(getter(&context, &text), 0);
        std::string s = text ? text : "<null>";
        PAL_Free(text);
        return s;
    }
};

TEST_F(Device, IdentityFromTheDeviceProperties) {
    ASSERT_EQ(PAL_LoadDeviceInfo(&context), PAL_OK);
    EXPECT_EQ(get(PAL_GetSystemName), "TestOS");
    EXPECT_EQ(get(PAL_GetSystemVersion), "1.2.3");
    // Base64 of SHA-1 over the PIN followed by the serial number.
    EXPECT_EQ(get(PAL_GetDeviceUniqueIdentifier), "eF1DbMY+ckCuYVraNZjnqJ+i5vY=");
    struct utsname name {};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(get(PAL_GetDeviceModel), name.machine);
    // An unknown device name is an empty string, not null.
    EXPECT_EQ(get(PAL_GetDeviceName), "");
    EXPECT_EQ(get(PAL_GetPlatformName), "TabletOS");
    {
        // The override is looked up at each call, after the device info was loaded, and is not
        // stored: once the guard is gone the loaded identifier is back.
        sctest::EnvGuard override("PAL_DEVICE_UNIQUE_IDENTIFIER", "my-test-device");
        EXPECT_EQ(get(PAL_GetDeviceUniqueIdentifier), "my-test-device");
    }
    EXPECT_EQ(get(PAL_GetDeviceUniqueIdentifier), "eF1DbMY+ckCuYVraNZjnqJ+i5vY=");
}

TEST_F(Device, LongValuesAreCutOnACharacterBoundary) {
    std::string serial(600, 's');
    // Behind the one-byte PIN, the two bytes of é stand at positions 510 and 511 of the joined
    // text. A 512-byte buffer with its terminator has room for 511 bytes, which would keep only
    // half of the character.
    serial.replace(509, 2, "\xc3\xa9"); // é across the 512-byte cut
    sctest::writePrivateDeviceProperties(env.pps, "P", serial);
    ASSERT_EQ(PAL_LoadDeviceInfo(&context), PAL_OK);
    // The whole character is dropped, so 1 + 509 = 510 bytes are hashed.
    std::string kept = "P" + serial.substr(0, 509);
    uint8_t digest[PAL_SHA1_DIGEST_SIZE];
    PAL_SHA1(kept.data(), digest, kept.size());
    char expected[29];
    PAL_Base64Encode(digest, expected, sizeof digest);
    EXPECT_EQ(get(PAL_GetDeviceUniqueIdentifier), expected);
}

TEST_F(Device, EachUnreadablePropertyDeniesPermissionWithItsLogLine) {
    const std::string system = env.pps + "/services/deviceproperties";
    const std::string priv = env.pps + "/services/private/deviceproperties";
    struct Case {
        const char* what;
        std::string file;
        const char* text; // null: remove the file
        const char* logLine;
    };
    // The cases follow the reading order: open, read, parse, enter the object, fetch a key. In the
    // "no device object" case both keys are present, but without the @deviceproperties line there
    // is nothing to enter.
    const Case cases[] = {
        {"no system object", system, nullptr, "Failed to open /pps/services/deviceproperties\n"},
        {"no private object", priv, nullptr, "Failed to open /pps/services/private/deviceproperties\n"},
        {"empty object", priv, "", "No data read\n"},
        {"malformed text", system, "@deviceproperties\nno separator here\n", "pps_decoder_parse_pps_str failed.\n"},
        {"no device object", priv, "devicepin::1\ndeviceserialnumber::2\n", "pps_decoder_push failed.\n"},
        {"missing key", system, "@deviceproperties\ndevice_os::TestOS\n", "pps_decoder_get_string failed.\n"},
        {"missing private key", priv, "@deviceproperties\ndevicepin::1\n", "pps_decoder_get_string failed.\n"},
    };
    for (const Case& c : cases) {
        // Both objects are written anew so that only the damage of the current case is present and
        // the previous one is undone.
        sctest::writeDeviceProperties(env.pps, "TestOS", "1.2.3");
        sctest::writePrivateDeviceProperties(env.pps, "PIN1", "SERIAL1");
        if (c.text) sctest::writeFile(c.file, c.text);
        else std::remove(c.file.c_str());
        sctest::LogCapture capture;
        EXPECT_EQ(PAL_LoadDeviceInfo(&context), PAL_DEV_PERMISSION_DENIED) << c.what;
        auto lines = capture.snapshot();
        // Must stop the test on failure, because lines[0] is used below. One line also means that
        // loading ends at the first error.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_TRUE(capture.has(c.logLine)) << c.what << ": " << lines[0];
        EXPECT_NE(lines[0].find("pal_device.c"), std::string::npos);
    }
    // The identifier stays null through these failures, so no partly built identity is left
    // behind.
    EXPECT_EQ(context.deviceUniqueIdentifier, nullptr);
}

// Without a configured root the store is the folder pps in the working directory, created on first
// use. The test therefore moves into an empty temporary folder and goes back before that folder is
// removed.
TEST(PropertyStore, DefaultRootIsFilledInFromThisMachine) {
    sctest::TempDir dir;
    sctest::EnvGuard root("RUVU_PPS_ROOT", nullptr);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    PAL_Context first{}, second{};
    EXPECT_EQ(PAL_LoadDeviceInfo(&first), PAL_OK);
    EXPECT_TRUE(sctest::fileExists(dir / "pps/services/deviceproperties"));
    EXPECT_TRUE(sctest::fileExists(dir / "pps/services/private/deviceproperties"));
    // An object is prepared under a temporary name that contains the process id; none may remain
    // next to the finished file.
    EXPECT_FALSE(sctest::fileExists(dir / ("pps/services/deviceproperties.new-" + std::to_string(getpid()))));
    EXPECT_EQ(PAL_LoadDeviceInfo(&second), PAL_OK);
    ASSERT_NE(first.deviceUniqueIdentifier, nullptr);
    EXPECT_EQ(std::strlen(first.deviceUniqueIdentifier), 28u);
    EXPECT_STREQ(first.deviceUniqueIdentifier, second.deviceUniqueIdentifier); // stable
    // The private object holds values derived from the machine id, never the id itself.
    std::string privateText = sctest::readFile(dir / "pps/services/private/deviceproperties");
    EXPECT_NE(privateText.find("devicepin::0x"), std::string::npos) << privateText;
    std::string machineId = sctest::readFile("/etc/machine-id");
    while (!machineId.empty() && (machineId.back() == '\n' || machineId.back() == '\r')) machineId.pop_back();
    // A machine without a usable id skips this check. Otherwise both the first 8 characters and
    // everything after them are searched for, so a shortened id would be noticed too.
    if (machineId.size() >= 16) {
        EXPECT_EQ(privateText.find(machineId.substr(0, 8)), std::string::npos) << privateText;
        EXPECT_EQ(privateText.find(machineId.substr(8)), std::string::npos) << privateText;
    }
    // An object that exists is read as it is, never replaced.
    sctest::writePrivateDeviceProperties(dir / "pps", "PIN1", "SERIAL1");
    PAL_Context third{};
    EXPECT_EQ(PAL_LoadDeviceInfo(&third), PAL_OK);
    EXPECT_STREQ(third.deviceUniqueIdentifier, "eF1DbMY+ckCuYVraNZjnqJ+i5vY=");
    char language[20];
    PAL_EULA_ReadSystemLanguage(language, sizeof language);
    // The language is available as well although no settings were written by the test.
    EXPECT_GT(std::strlen(language), 0u);
    EXPECT_EQ(chdir(old), 0);
    for (PAL_Context* c : {&first, &second, &third}) {
        PAL_Free(c->systemName);
        PAL_Free(c->systemVersion);
        PAL_Free(c->deviceUniqueIdentifier);
    }
}

TEST(PropertyStore, DecoderEntersObjectsAndRefusesPathsOutsideTheStore) {
    pps_decoder_t d{};
    ASSERT_EQ(pps_decoder_initialize(&d), PPS_DECODER_OK);
    // Blank lines and lines starting with # are skipped. In the last line the name is key, the
    // type is s, and the value is the rest, "a:b", with its own colon kept and the carriage return
    // dropped.
    ASSERT_EQ(pps_decoder_parse_pps_str(&d, "top::1\n# note\n\n@obj\nkey:s:a:b\r\n"), PPS_DECODER_OK);
    const char* value = nullptr;
    EXPECT_EQ(pps_decoder_get_string(&d, "top", &value), PPS_DECODER_OK);
    EXPECT_STREQ(value, "1");
    // The decoder starts outside the objects, so key stays hidden until @obj is entered. The
    // failed push below does not move it either.
    EXPECT_EQ(pps_decoder_get_string(&d, "key", &value), PPS_DECODER_NO_ELEMENT);
    EXPECT_EQ(pps_decoder_push(&d, "@other"), PPS_DECODER_NO_ELEMENT);
    EXPECT_EQ(pps_decoder_push(&d, "@obj"), PPS_DECODER_OK);
    EXPECT_EQ(pps_decoder_get_string(&d, "key", &value), PPS_DECODER_OK);
    EXPECT_STREQ(value, "a:b");
    pps_decoder_cleanup(&d);
    sctest::TempDir dir;
    // The file really exists where "/pps/../secret" would lead, so the -1 comes from refusing the
    // path and not from a missing file.
    sctest::writeFile(dir / "secret", "x");
    sctest::EnvGuard root("RUVU_PPS_ROOT", (dir / "pps").c_str());
    EXPECT_EQ(PAL_PPS_Open("/pps/../secret"), -1);
    EXPECT_EQ(PAL_PPS_Open("/etc/passwd"), -1);
}

} // namespace
