// Client files and their locations, the consent check and the start-up of the platform layer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bps.h"
#include "pal.h"
#include "pal_dialog.h"
#include "sc_init_data.h"
#include "test_support.h"

namespace {

using sctest::EnvGuard;
using sctest::TempDir;

// Turns the created path into a string the tests can compare and releases the C string with
// PAL_Free, so no caller has to. A null result, which is how a path that is too long comes back,
// becomes the text "<null>".
std::string pathFor(const char* name, int mode) {
    char* path = PAL_CreatePosixPathName(name, mode);
    std::string result = path ? path : "<null>";
    PAL_Free(path);
    return result;
}

// Opens by name alone, so the same lookup that pathFor shows decides which copy is read. It makes
// a single read of at most 256 bytes, which is enough for the short texts used here; a failed open
// gives "<not opened>" instead of a test failure of its own.
std::string readThrough(const char* name) {
    PAL_File* file = nullptr;
    if (PAL_File_Open(nullptr, &file, name, PAL_FILE_MODE_READ) != PAL_OK) return "<not opened>";
    char buffer[256];
    size_t count = 0;
    EXPECT_EQ(PAL_File_Read(file, buffer, &count, sizeof buffer), PAL_OK);
    PAL_File_Close(file);
    return std::string(buffer, count);
}

// HOME gives the data folder, and two kinds of read-only copy may take its place for reading: one
// in the app folder next to data, and for devuser one beside the running program. Writing goes to
// the data folder in every case, even when a read-only copy exists.
TEST(FileLocations, HomeUserAndProgramCombinations) {
    TempDir t;
    struct Case {
        const char* what;
        const char* home; // relative to the temporary folder, null: unset
        const char* user;
        const char* program;
        const char* existing; // the read-only copy that exists, relative, or null
        const char* name;
        // This equals existing when the copy is one this user may see, otherwise it equals
        // writePath.
        const char* readPath;
        const char* writePath;
    };
    // The first two cases share a HOME and differ only in whether the copy exists. The last three
    // share HOME and program and vary the user and the copy, so a wrong result points to one
    // condition.
    const Case cases[] = {
        {"application folder copy exists", "accounts/1000/appdata/x/data", nullptr, nullptr,
         "accounts/1000/appdata/x/app/native/social/SCAwards.bundle/Info.json", "SCAwards.bundle/Info.json",
         "accounts/1000/appdata/x/app/native/social/SCAwards.bundle/Info.json",
         "accounts/1000/appdata/x/data/social/SCAwards.bundle/Info.json"},
        {"no application folder copy", "accounts/1000/appdata/x/data", nullptr, nullptr, nullptr,
         "SCAwards.bundle/Info.json", "accounts/1000/appdata/x/data/social/SCAwards.bundle/Info.json",
         "accounts/1000/appdata/x/data/social/SCAwards.bundle/Info.json"},
        {"leading slash dropped", "h/data", "player", nullptr, nullptr, "/store.json", "h/data/social/store.json",
         "h/data/social/store.json"},
        {"developer: beside the program", "h/data", "devuser", "bin/ruvugolf", "bin/social/strings.json",
         "strings.json", "bin/social/strings.json", "h/data/social/strings.json"},
        {"developer without a copy", "h/data", "devuser", "bin/ruvugolf", nullptr, "strings.json",
         "h/data/social/strings.json", "h/data/social/strings.json"},
        {"another user ignores the program", "h/data", "someone", "bin/ruvugolf", "bin/social/strings.json",
         "strings.json", "h/data/social/strings.json", "h/data/social/strings.json"},
    };
    for (const Case& c : cases) {
        std::string home = c.home ? t / c.home : "";
        std::string program = c.program ? t / c.program : "";
        // A null value unsets the variable, so the empty strings built above for a missing home or
        // program never reach the environment.
        EnvGuard h("HOME", c.home ? home.c_str() : nullptr);
        EnvGuard u("USER", c.user);
        // The shell variable "_" holds the path of the started program; for bin/ruvugolf the
        // folder looked at is bin/social.
        EnvGuard p("_", c.program ? program.c_str() : nullptr);
        if (c.existing) sctest::writeFile(t / c.existing, "read-only copy");
        EXPECT_EQ(pathFor(c.name, PAL_FILE_MODE_READ), t / c.readPath) << c.what;
        EXPECT_EQ(pathFor(c.name, PAL_FILE_MODE_WRITE), t / c.writePath) << c.what;
        // The file is opened only where the lookup should pick the copy. In the last case
        // bin/social/strings.json exists but must be ignored, and nothing exists at the data path,
        // so there would be nothing to read.
        if (c.existing && std::strcmp(c.existing, c.readPath) == 0) {
            EXPECT_EQ(readThrough(c.name), "read-only copy") << c.what;
        }
        // The cases share one temporary folder. Without this, the strings.json of the fourth case
        // would still be there for the fifth, which expects to find no copy.
        if (c.existing) std::remove((t / c.existing).c_str());
    }
}

// A path is still formed without HOME, but it is relative, and a write must not create a social
// folder in whatever directory the program was started from. The last check looks for such a stray
// file.
TEST(FileLocations, WithoutHomeEveryOpenFails) {
    EnvGuard h("HOME", nullptr);
    EnvGuard u("USER", nullptr);
    EXPECT_EQ(pathFor("store.json", PAL_FILE_MODE_WRITE), "./social/store.json");
    PAL_File* file = nullptr;
    EXPECT_EQ(PAL_File_Open(nullptr, &file, "store.json", PAL_FILE_MODE_WRITE), PAL_IO_FILE_NOT_FOUND);
    EXPECT_EQ(PAL_File_Open(nullptr, &file, "store.json", PAL_FILE_MODE_READ), PAL_IO_FILE_NOT_FOUND);
    EXPECT_FALSE(sctest::fileExists("./social/store.json"));
}

TEST(FileLocations, PathOverTheLimitIsRefusedNotCut) {
    TempDir t;
    std::string home = t / "h";
    EnvGuard h("HOME", home.c_str());
    EnvGuard u("USER", nullptr);
    std::string prefix = home + "/social/";
    // A path of 1023 bytes fits (with its terminator); 1024 does not.
    std::string fits(PAL_MAX_PATH - 1 - prefix.size(), 'n');
    // The name is sized from the prefix: with a prefix of 30 bytes it has 993 letters, and 30 +
    // 993 = 1023. One letter more makes the whole path null; no shortened path comes back.
    EXPECT_EQ(pathFor(fits.c_str(), PAL_FILE_MODE_WRITE), prefix + fits);
    std::string tooLong = fits + "n";
    EXPECT_EQ(pathFor(tooLong.c_str(), PAL_FILE_MODE_WRITE), "<null>");
    // A longer name whose first 1023 bytes would name an existing file is not opened.
    sctest::writeFile(prefix + "a", "other file");
    std::string longName = "a/" + std::string(1100, 'x');
    PAL_File* file = nullptr;
    // The error differs from PAL_IO_FILE_NOT_FOUND, so a caller can tell a name that is too long
    // from a file that is absent.
    EXPECT_EQ(PAL_File_Open(nullptr, &file, longName.c_str(), PAL_FILE_MODE_WRITE), PAL_IO_ERROR);
    EXPECT_EQ(PAL_File_Open(nullptr, &file, longName.c_str(), PAL_FILE_MODE_READ), PAL_IO_ERROR);
    // Opening for writing empties a file, so the unchanged text shows that the refused open never
    // touched this one.
    EXPECT_EQ(sctest::readFile(prefix + "a"), "other file");
}

TEST(Files, WritingCreatesTheFolderWithItsPermissions) {
    TempDir t;
    std::string home = t / "appdata/data";
    EnvGuard h("HOME", home.c_str());
    EnvGuard u("USER", nullptr);
    // The umask belongs to the whole process and cuts the mode of new folders, so it is fixed to
    // keep the expected permissions independent of the user's own setting. The folders are made
    // during the open, which is why it can be put back straight after.
    mode_t old = umask(022);
    PAL_File* file = nullptr;
    ASSERT_EQ(PAL_File_Open(nullptr, &file, "SCAchievementsStore.json", PAL_FILE_MODE_WRITE), PAL_OK);
    umask(old);
    ASSERT_EQ(PAL_File_Write(file, "[1,2]", 5), PAL_OK);
    // Reading a handle opened for writing is refused, and the other way round.
    char buffer[8];
    // Starts at a value no read here could give, so the zero below shows that a refused read
    // resets the count.
    size_t count = 99;
    EXPECT_EQ(PAL_File_Read(file, buffer, &count, sizeof buffer), PAL_IO_PERMISSIONS);
    EXPECT_EQ(count, 0u);
    PAL_File_Close(file);
    // None of these three folders existed before the open, so the missing parents are created too
    // and with the same mode. Umask 022 removes write permission for group and others, which 0740
    // does not contain, so the mode arrives unchanged.
    for (const std::string& folder : {t / "appdata", home, home + "/social"}) {
        struct stat status {};
        ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0740u) << folder;
    }
    EXPECT_EQ(sctest::readFile(home + "/social/SCAchievementsStore.json"), "[1,2]");

    ASSERT_EQ(PAL_File_Open(nullptr, &file, "SCAchievementsStore.json", PAL_FILE_MODE_READ), PAL_OK);
    EXPECT_EQ(PAL_File_Write(file, "x", 1), PAL_IO_PERMISSIONS);
    // Reads continue where the last one stopped. Of the five bytes, three are asked for first; the
    // next read asks for eight and gets the remaining two with PAL_OK, so a short count is not an
    // error.
    ASSERT_EQ(PAL_File_Read(file, buffer, &count, 3), PAL_OK);
    EXPECT_EQ(std::string(buffer, count), "[1,");
    ASSERT_EQ(PAL_File_Read(file, buffer, &count, sizeof buffer), PAL_OK);
    EXPECT_EQ(std::string(buffer, count), "2]");
    ASSERT_EQ(PAL_File_Read(file, buffer, &count, sizeof buffer), PAL_OK);
    EXPECT_EQ(count, 0u); // end of file
    PAL_File_Close(file);

    // Writing again empties the file first.
    ASSERT_EQ(PAL_File_Open(nullptr, &file, "SCAchievementsStore.json", PAL_FILE_MODE_WRITE), PAL_OK);
    // Nothing is written between open and close, so the empty file below is the work of the open
    // alone.
    PAL_File_Close(file);
    EXPECT_EQ(sctest::readFile(home + "/social/SCAchievementsStore.json"), "");
}

TEST(Files, ReadLineAndAMissingFile) {
    TempDir t;
    std::string home = t / "data";
    EnvGuard h("HOME", home.c_str());
    EnvGuard u("USER", nullptr);
    PAL_File* file = nullptr;
    // Reading must not create anything: data does not exist yet, and the open reports the missing
    // file.
    EXPECT_EQ(PAL_File_Open(nullptr, &file, "absent.json", PAL_FILE_MODE_READ), PAL_IO_FILE_NOT_FOUND);
    sctest::writeFile(home + "/social/lines.txt", "one\ntwo\n");
    ASSERT_EQ(PAL_File_Open(nullptr, &file, "lines.txt", PAL_FILE_MODE_READ), PAL_OK);
    char line[16];
    // The loop below needs this as well as the result code, because the end of the file may be
    // reported as PAL_OK with a length of zero.
    size_t length = 0;
    std::vector<std::string> lines;
    while (PAL_File_ReadLine(file, line, &length, sizeof line) == PAL_OK && length > 0) lines.push_back(line);
    PAL_File_Close(file);
    // The newline stays part of the line, so an empty line has length 1 and is not mistaken for
    // the end of the file.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n"}));
}

// A plain file named social blocks the creation of the folder. The open then reports
// PAL_IO_FILE_NOT_FOUND, and only the log line tells this apart from an ordinary missing file.
TEST(Files, AFileWhereTheFolderShouldBe) {
    TempDir t;
    std::string home = t / "data";
    EnvGuard h("HOME", home.c_str());
    EnvGuard u("USER", nullptr);
    sctest::writeFile(home + "/social", "not a folder");
    sctest::LogCapture capture;
    PAL_File* file = nullptr;
    EXPECT_EQ(PAL_File_Open(nullptr, &file, "store.json", PAL_FILE_MODE_WRITE), PAL_IO_FILE_NOT_FOUND);
    EXPECT_TRUE(capture.has("can't create dir"));
    EXPECT_EQ(PAL_EnsurePosixDir(home.c_str()), 0); // an existing folder is fine
    // Only absolute paths are accepted. This matches the start without HOME, where the path begins
    // with "./" and no folder may appear.
    EXPECT_EQ(PAL_EnsurePosixDir("."), -1);
    EXPECT_EQ(PAL_EnsurePosixDir("relative/folder"), -1);
}

// On Linux, /dev/full accepts an open but fails writes for lack of space, so a link to it acts as
// a file on a full disk. Systems without the device skip the test.
TEST(Files, AFullDiskIsAFailedWrite) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    TempDir t;
    std::string home = t / "data";
    EnvGuard h("HOME", home.c_str());
    EnvGuard u("USER", nullptr);
    // The folder has to exist before the links can be placed in it; otherwise the first open for
    // writing would have made it.
    ASSERT_EQ(PAL_EnsurePosixDir((home + "/social").c_str()), 0);
    // Every write to the file fails with "no space left".
    ASSERT_EQ(symlink("/dev/full", (home + "/social/full.json").c_str()), 0);
    PAL_File* file = nullptr;
    // A few bytes wait in the stream's buffer: the close is where they fail.
    ASSERT_EQ(PAL_File_Open(nullptr, &file, "full.json", PAL_FILE_MODE_WRITE), PAL_OK);
    EXPECT_EQ(PAL_File_Write(file, "[1,2]", 5), PAL_OK);
    // A caller that looks only at the write result would take this file as saved, so the result of
    // the close has to be checked as well.
    EXPECT_EQ(PAL_File_Close(file), PAL_IO_ERROR);
    // More than the buffer holds fails in the write itself.
    ASSERT_EQ(PAL_File_Open(nullptr, &file, "full.json", PAL_FILE_MODE_WRITE), PAL_OK);
    // 65536 bytes are more than the stream keeps back, so data reaches the device during the write
    // and the error shows there.
    std::string big(1 << 16, 'b');
    EXPECT_EQ(PAL_File_Write(file, big.data(), big.size()), PAL_IO_ERROR);
    // A failed write does not release the handle, so it is still closed; the result of that close
    // is not checked.
    PAL_File_Close(file);
    // A file that is written whole closes fine.
    ASSERT_EQ(PAL_File_Open(nullptr, &file, "fine.json", PAL_FILE_MODE_WRITE), PAL_OK);
    EXPECT_EQ(PAL_File_Write(file, "[]", 2), PAL_OK);
    EXPECT_EQ(PAL_File_Close(file), PAL_OK);

    // The consent marker on that disk is reported as not recorded.
    ASSERT_EQ(symlink("/dev/full", (home + "/social/SCEulaAccepted.txt").c_str()), 0);
    sctest::LogCapture capture;
    // The marker is the four bytes "100" and a newline, small enough to wait in the buffer like
    // "[1,2]" above, so its failure must be noticed at the close as well.
    EXPECT_FALSE(PAL_EULA_SetAccepted(nullptr));
    EXPECT_TRUE(capture.has("The consent could not be recorded (PAL_IO_ERROR)."));
}

// ---------------------------------------------------------------------------------------------
// Consent and start-up

struct Presenter {
    int calls = 0;
    // Index of the button to press: 0 is "I Agree", 1 is "I Do Not Agree", in the order of the
    // buttons array.
    int answer = 0;
    bool pushUnrelated = false;
    // Copies of the view's texts, so that tests can compare them after PAL_Init has returned.
    std::string title, message;
    std::vector<std::string> buttons;
    int size = 0;
    double alpha = 0;
    // Starts as true because the tests expect false: the expected value can only come from the
    // view.
    bool cancelRequired = true;

    // Static because it is registered as a plain C callback; data is the Presenter given to
    // alert_dialog_set_presenter. It answers at once by returning a button index, so PAL_Init runs
    // through without a display or a user.
    static int present(const alert_dialog_view* view, int channel, void* data) {
        auto* p = static_cast<Presenter*>(data);
        ++p->calls;
        p->title = view->title;
        p->message = view->htmlMessage;
        p->buttons.assign(view->buttons, view->buttons + view->buttonCount);
        p->size = view->size;
        p->alpha = view->backgroundAlpha;
        p->cancelRequired = view->cancelRequired;
        if (p->pushUnrelated) {
            // Events that arrive meanwhile are discarded: another domain, and the dialog domain
            // for another dialog.
            bps_event_t* e = nullptr;
            bps_event_create(&e, bps_register_domain(), 3, nullptr, nullptr);
            bps_channel_push_event(channel, e);
            // The declining test runs with this event queued and still expects a rejection, so an
            // event with an all-zero payload must not be taken for the user's answer.
            bps_event_payload_t other{0, 0, 0};
            bps_event_create(&e, alert_dialog_get_domain(), 0, &other, nullptr);
            bps_channel_push_event(channel, e);
        }
        return p->answer;
    }
};

struct Startup : ::testing::Test {
    sctest::ClientEnvironment env;
    // With no display to draw on, an answer can come only from the registered presenter or from a
    // setting, even when the tests run on a desktop.
    EnvGuard display{"DISPLAY", nullptr};
    EnvGuard wayland{"WAYLAND_DISPLAY", nullptr};
    Presenter presenter;
    SC_InitData record{};
    PAL_Context* context = nullptr;
    // Built from env, so it has to stay declared after it: members are initialised in the order
    // they are declared.
    std::string marker = env.home + "/social/SCEulaAccepted.txt";

    // The event service comes first because PAL_Init refuses a thread that has no event channel.
    // The log writer is put in after the record has been initialised, and the captured log is
    // static, so lines of earlier tests are cleared.
    void SetUp() override {
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
        ASSERT_EQ(SC_InitData_InitWithSizeAndVersion(&record, sizeof record, 0x100), SC_OK);
        record.logWriter = sctest::LogCapture::writer;
        sctest::LogCapture::clear();
        alert_dialog_set_presenter(Presenter::present, &presenter);
    }
    // The presenter goes first because it points into this fixture, and the layer is closed while
    // the event service still runs. The context may be null here, after a refused start or when a
    // test closed it itself.
    void TearDown() override {
        alert_dialog_set_presenter(nullptr, nullptr);
        PAL_Close(context);
        PAL_LOG_SetLogWriter(nullptr);
        bps_shutdown();
    }
    // Repeated starts in a test share one record and one context, so whatever a failed start left
    // behind would show up in the next.
    PAL_Error_t start() { return PAL_Init(&context, &record); }
};

// 256 is the accepted record version; 257 and the largest int lie above it. Event modes 2 and -1
// are refused with a good version. The record is checked before consent, so the user never sees a
// dialog for a start that cannot succeed.
TEST_F(Startup, RefusedInitRecordsShowNothing) {
    struct Case {
        int recordVersion, eventMode;
    };
    const Case cases[] = {{257, 0}, {0x7fffffff, 0}, {256, 2}, {256, -1}};
    for (const Case& c : cases) {
        record.recordVersion = c.recordVersion;
        record.eventMode = c.eventMode;
        EXPECT_EQ(start(), PAL_INVALID_ARGUMENT) << c.recordVersion << "/" << c.eventMode;
        EXPECT_EQ(context, nullptr);
    }
    EXPECT_EQ(presenter.calls, 0);
    EXPECT_FALSE(sctest::fileExists(marker));
    // The record is sized by the compiler: a caller that gives a smaller size is refused.
    SC_InitData small{};
    // A value that initialising would replace; finding 99 again shows that the refused call wrote
    // nothing.
    small.recordVersion = 99;
    EXPECT_EQ(SC_InitData_InitWithSizeAndVersion(&small, 32, 0x100), SC_INVALID_ARGUMENT);
    EXPECT_EQ(small.recordVersion, 99);
}

// The marker counts by its presence, whatever it contains, and is accepted from the data folder as
// well as from the read-only app folder.
TEST_F(Startup, ConsentAlreadyGivenAsksNothing) {
    for (const std::string& where : {marker, env.dir / "appdata/x/app/native/social/SCEulaAccepted.txt"}) {
        sctest::writeFile(where, "anything");
        EXPECT_EQ(start(), PAL_OK) << where;
        EXPECT_EQ(presenter.calls, 0) << where;
        PAL_Close(context);
        context = nullptr;
        // Without this the first marker would also satisfy the second round, and the app folder
        // would never be tested.
        std::remove(where.c_str());
    }
}

TEST_F(Startup, AgreeingWritesTheMarker) {
    int before = bps_channel_get_active();
    presenter.answer = 0;
    presenter.pushUnrelated = true;
    ASSERT_EQ(start(), PAL_OK);
    EXPECT_EQ(presenter.calls, 1);
    EXPECT_EQ(presenter.title, "Tivora");
    EXPECT_EQ(presenter.buttons, (std::vector<std::string>{"I Agree", "I Do Not Agree"}));
    EXPECT_EQ(presenter.message, PAL_EULA_RowForLanguage("")->htmlMessage);
    EXPECT_EQ(presenter.size, 2);
    EXPECT_DOUBLE_EQ(presenter.alpha, 0.7);
    EXPECT_FALSE(presenter.cancelRequired);
    EXPECT_EQ(sctest::readFile(marker), "100\n");
    // Asking must not leave another event channel active: the game goes on reading its own, and
    // the context takes that same channel for its work.
    EXPECT_EQ(bps_channel_get_active(), before);
    EXPECT_EQ(context->channel, before);
    PAL_Close(context);
    context = nullptr;
    // Next time nothing is asked.
    ASSERT_EQ(start(), PAL_OK);
    // Still one call in total, because the marker written by the first start answers the second.
    EXPECT_EQ(presenter.calls, 1);
}

TEST_F(Startup, DecliningReportsTheRejectionAndWritesNothing) {
    int before = bps_channel_get_active();
    presenter.answer = 1;
    presenter.pushUnrelated = true;
    EXPECT_EQ(start(), PAL_INIT_REJECTED_EULA);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(presenter.calls, 1);
    EXPECT_FALSE(sctest::fileExists(marker));
    // The refusal path has to restore the active channel just as the agreeing path does.
    EXPECT_EQ(bps_channel_get_active(), before);
    // Asked again at the next start.
    EXPECT_EQ(start(), PAL_INIT_REJECTED_EULA);
    EXPECT_EQ(presenter.calls, 2);
}

// The caller states that the terms were accepted, which replaces the answer but not the record of
// it: the same marker is written as after "I Agree".
TEST_F(Startup, TermsModeSixteenRecordsConsentWithoutAsking) {
    record.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
    ASSERT_EQ(start(), PAL_OK);
    EXPECT_EQ(presenter.calls, 0);
    EXPECT_EQ(sctest::readFile(marker), "100\n");
}

TEST_F(Startup, HeadlessWithoutAPresenterAsksNobodyUnlessTheSettingAgrees) {
    alert_dialog_set_presenter(nullptr, nullptr);
    // Nobody can be asked: no refusal, and the start fails for this run only.
    EXPECT_EQ(start(), PAL_UNSUPPORTED);
    EXPECT_EQ(context, nullptr);
    // A failed start must not leave a queue in the record, where the next start would take it for
    // one supplied by the game.
    EXPECT_EQ(record.mainQueue, nullptr);
    EXPECT_FALSE(sctest::fileExists(marker));
    EXPECT_TRUE(sctest::LogCapture::has("The consent dialog could not be shown on this machine."));
    // Only "agree" counts as an answer. Another value is not a refusal either: the result stays
    // PAL_UNSUPPORTED and does not become PAL_INIT_REJECTED_EULA.
    EnvGuard decline("RUVU_CONSENT_ANSWER", "no");
    EXPECT_EQ(start(), PAL_UNSUPPORTED);
    EnvGuard answer("RUVU_CONSENT_ANSWER", "agree");
    ASSERT_EQ(start(), PAL_OK);
    EXPECT_EQ(sctest::readFile(marker), "100\n");
}

TEST_F(Startup, MissingPrivateDevicePropertiesDenyTheStart) {
    std::remove((env.pps + "/services/private/deviceproperties").c_str());
    // Settles consent beforehand so that the start gets as far as reading the device.
    record.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
    EXPECT_EQ(start(), PAL_DEV_PERMISSION_DENIED);
    EXPECT_EQ(context, nullptr);
    EXPECT_TRUE(sctest::LogCapture::has("Failed to open /pps/services/private/deviceproperties\n"));
    // The queue made for that start went with it: the record names none, and a later start with
    // the same record makes a fresh one that carries work to the main loop.
    EXPECT_EQ(record.mainQueue, nullptr);
    sctest::writePrivateDeviceProperties(env.pps, "PIN1", "SERIAL1");
    ASSERT_EQ(start(), PAL_OK);
    EXPECT_EQ(record.mainQueue, context->mainQueue);
    EXPECT_TRUE(context->ownsQueue);
    int ran = 0;
    PAL_DeferredCallData call{[](void* argument) { ++*static_cast<int*>(argument); }, &ran};
    ASSERT_EQ(PAL_DeferredCall(context, &call), PAL_OK);
    bps_event_t* event = nullptr;
    // The timeout of 0 does not wait, so the event must already be in the channel when
    // PAL_DeferredCall returns. The call itself runs only when SC_HandleBPSEvent receives that
    // event, which returns 0 for an event it handled.
    ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(SC_HandleBPSEvent(&record, event), 0);
    EXPECT_EQ(ran, 1);
}

TEST_F(Startup, CloseTakesBackWhatStartWroteIntoTheRecord) {
    record.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
    ASSERT_EQ(start(), PAL_OK);
    // Kept aside because closing resets the field, while the event still in the channel carries
    // this domain.
    int domain = record.eventDomain;
    EXPECT_NE(domain, 0);
    EXPECT_NE(record.mainQueue, nullptr);
    EXPECT_EQ(record.version, 256);
    // Work whose platform event is still on its way when the layer closes.
    int ran = 0;
    PAL_DeferredCallData call{[](void* argument) { ++*static_cast<int*>(argument); }, &ran};
    ASSERT_EQ(PAL_DeferredCall(context, &call), PAL_OK);
    PAL_Close(context);
    context = nullptr;
    EXPECT_EQ(record.mainQueue, nullptr);
    EXPECT_EQ(record.eventDomain, 0);
    // 0x100 is 256, the value seen while running, so closing leaves the version alone and the
    // record can be used for another start.
    EXPECT_EQ(record.version, 0x100);
    bps_event_t* event = nullptr;
    ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(bps_event_get_domain(event), domain);
    EXPECT_EQ(SC_HandleBPSEvent(&record, event), -1); // not the library's any more: ignored
    EXPECT_EQ(ran, 0);

    // What the game put there itself stays: its own domain and queue.
    PAL_DispatchQueue* own = nullptr;
    ASSERT_EQ(PAL_DispatchQueue_New(&own), PAL_OK);
    record.mainQueue = own;
    record.eventDomain = bps_register_domain();
    int gameDomain = record.eventDomain;
    ASSERT_EQ(start(), PAL_OK);
    // The layer marks the queue as not its own, and this is what keeps PAL_Close from freeing it.
    // The game frees it after the close.
    EXPECT_FALSE(context->ownsQueue);
    PAL_Close(context);
    context = nullptr;
    EXPECT_EQ(record.mainQueue, own);
    EXPECT_EQ(record.eventDomain, gameDomain);
    PAL_DispatchQueue_Free(own);
    record.mainQueue = nullptr;

    // A start that fails late (the device) leaves the record as it found it too.
    record.eventDomain = 0;
    std::remove((env.pps + "/services/private/deviceproperties").c_str());
    EXPECT_EQ(start(), PAL_DEV_PERMISSION_DENIED);
    EXPECT_EQ(record.mainQueue, nullptr);
    EXPECT_EQ(record.eventDomain, 0);
}

// The full code is tried first, then the language alone, then English: pt_BR has its own row,
// pt_PT falls back to pt, and es_ES ends at en because there is no Spanish row. Unreadable
// settings also give English and never stop the start.
TEST_F(Startup, TheSystemLanguageChoosesTheRow) {
    struct Case {
        const char* settings; // null: no settings object
        const char* row;
        // Null means that nothing at all may be logged, which includes the case where the settings
        // object does not exist.
        const char* logLine;
    };
    const Case cases[] = {
        {"lang_countryCode::pt_BR\n", "pt_BR", nullptr},
        {"lang_countryCode::pt_PT\n", "pt", nullptr},
        {"lang_countryCode::de_AT\n", "de", nullptr},
        {"lang_countryCode::fr_CA\n", "fr", nullptr},
        {"lang_countryCode::es_ES\n", "en", nullptr},
        {"lang_countryCode:s:sv_SE\n", "sv", nullptr},
        {nullptr, "en", nullptr},
        {"", "en", "Unable to read system PPS."},
        {"garbage line\n", "en", "Unable to parse PPS message."},
        {"locale::fr_FR\n", "en", "Unable to retrieve 'lang_countryCode' of the system PPS ."},
    };
    for (const Case& c : cases) {
        std::string settings = env.pps + "/system/settings";
        std::remove(settings.c_str());
        if (c.settings) sctest::writeFile(settings, c.settings);
        sctest::LogCapture::clear();
        // Declining writes no marker, so the next case is asked again; agreeing would silence the
        // dialog after the first case.
        presenter.answer = 1;
        EXPECT_EQ(start(), PAL_INIT_REJECTED_EULA);
        EXPECT_EQ(presenter.message, PAL_EULA_RowForLanguage(c.row)->htmlMessage) << (c.settings ? c.settings : "none");
        if (c.logLine) {
            EXPECT_TRUE(sctest::LogCapture::has(c.logLine)) << c.logLine;
        } else {
            EXPECT_TRUE(sctest::LogCapture::snapshot().empty()) << (c.settings ? c.settings : "none");
        }
    }
}

// Event channels belong to a thread, so a new thread that never called bps_initialize has none,
// whatever other threads did. Consent is given in the record so that it cannot be the reason for
// the failure. The result is read only after the join.
TEST(StartupWithoutEvents, AThreadWithoutAnEventChannelIsRefused) {
    sctest::ClientEnvironment env;
    PAL_Error_t result = PAL_OK;
    std::thread fresh([&] {
        SC_InitData record{};
        SC_InitData_InitWithSizeAndVersion(&record, sizeof record, 0x100);
        record.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
        PAL_Context* context = nullptr;
        result = PAL_Init(&context, &record);
        PAL_Close(context);
    });
    fresh.join();
    EXPECT_EQ(result, PAL_FATAL_ERROR);
}

TEST(EulaTable, TwentyTwoLanguagesWithTheSameLabels) {
    const char* codes[] = {"en", "ca", "cs", "da", "de", "el", "eu", "fr", "gl", "hr", "hu",
                           "in", "it", "nl", "no", "pl", "pt_BR", "pt", "ro", "ru", "sv", "tr"};
    std::vector<std::string> messages;
    for (const char* code : codes) {
        const PAL_EulaRow* row = PAL_EULA_RowForLanguage(code);
        // An unknown code would quietly return the English row, so the row's own code is compared
        // first.
        EXPECT_STREQ(row->language, code);
        EXPECT_STREQ(row->title, "Tivora");
        EXPECT_STREQ(row->agreeLabel, "I Agree");
        EXPECT_STREQ(row->disagreeLabel, "I Do Not Agree");
        EXPECT_GT(std::strlen(row->htmlMessage), 200u) << code;
        messages.push_back(row->htmlMessage);
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        // Compares the texts themselves, as strings, so two rows holding the same message are
        // found even if stored separately. 22 rows make 231 pairs.
        for (size_t j = i + 1; j < messages.size(); ++j) EXPECT_NE(messages[i], messages[j]) << codes[i] << codes[j];
    }
    EXPECT_STREQ(PAL_EULA_RowForLanguage("es_ES")->language, "en");
    EXPECT_STREQ(PAL_EULA_RowForLanguage(nullptr)->language, "en");
}

TEST(DialogText, HtmlShownAsPlainText) {
    char text[256];
    // Entities are decoded, a paragraph break becomes an empty line and <br/> a single newline.
    // The last closing tag leaves no newline at the end.
    alert_dialog_plain_text("<p>Terms &amp; rules.</p><p>Say &quot;I Agree&quot;<br/>now</p>", text, sizeof text);
    EXPECT_STREQ(text, "Terms & rules.\n\nSay \"I Agree\"\nnow");
    char small[6];
    // Six bytes hold five letters and the terminator. The return value is the length written, 5,
    // not the 8 letters of the full text.
    EXPECT_EQ(alert_dialog_plain_text("<b>abcdefgh</b>", small, sizeof small), 5u);
    EXPECT_STREQ(small, "abcde");
}

} // namespace
