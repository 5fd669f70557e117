// The local achievement store: the file, the value rules and the merge with the service's list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "sc_achievements_store.h"
#include "sc_award_json_array.h"
#include "sc_session.h"

// Keeps one record per award in memory and mirrors those records to a JSON array file. The file is
// loaded lazily: PrepareStore fills the local list once, and the value functions call it before
// they look anything up. Changes are made in the local list first and then written whole by
// Commit, so memory can be ahead of the file after a failed write. Entries waiting for the service
// are also held in a second list, and synchronizedWithRemote is cleared when one is added. A
// synchronizer merges the service's list in, sends what is unsynced and then calls
// MarkSynchronized.
static const char kSource[] = "sc_achievements_store.c";

namespace {

// Accepts a relative folder without a parent step, so the store file cannot land outside the
// writable folder. Wrapping the name in slashes lets one search catch ".." at the start, middle or
// end: "a/.." becomes "/a/../" and is refused, while "a..b" becomes "/a..b/" and passes.
bool validFolder(const char* folder) {
    if (!folder[0] || folder[0] == '/') return false;
    std::string f = std::string("/") + folder + "/";
    return f.find("/../") == std::string::npos;
}

// With folder "x" this gives "x/achievements_store_data"; without a folder it gives just the file
// name. The result is relative, and filePath turns it into a full path.
std::string fileName(SC_AchievementsStore* s) {
    std::string name = std::string("achievements_store") + "_" + "data";
    return s->folder ? std::string(SC_String_GetData(s->folder)) + "/" + name : name;
}

// The file lives in the writable folder only: it is read where it is written.
std::string filePath(SC_AchievementsStore* s) {
    // The returned C string belongs to this function, so it is copied and freed. An empty result
    // stands for failure, and both PrepareStore and Commit test for that.
    char* path = PAL_CreatePosixPathName(fileName(s).c_str(), PAL_FILE_MODE_WRITE);
    if (!path) return std::string();
    std::string p(path);
    PAL_Free(path);
    return p;
}

// Puts a read achievement into the lists, or drops it.
SC_Error_t finishReading(SC_AchievementsStore* s) {
    // Ownership moves out of s->reading before anything can fail, so a second call finds null and
    // does nothing. newElement calls this for the previous entry, and PrepareStore calls it for
    // the last one.
    SC_Achievement* a = s->reading;
    s->reading = nullptr;
    if (!a) return SC_OK;
    SC_Error_t rc = SC_OK;
    // An entry cut off in the middle of the file has parsedWhole unset and is released without
    // being listed.
    if (a->parsedWhole) {
        rc = SC_Achievement_Validate(a, s->bundle);
        if (rc == SC_NOT_SUPPORTED || rc == SC_INVALID_RESPONSE) {
            // One foreign or broken entry must not keep every award from being recorded.
            PAL_LOG_ERROR(kSource, "AchievementsStore %p: dropping an unusable entry (%d)", static_cast<void*>(s),
                          static_cast<int>(rc));
            rc = SC_OK;
        } else if (rc == SC_OK && a->award) {
            // The lists need their own hold on the entry, because the reading reference is
            // released below. An unsynced entry goes into both lists, so a change made through one
            // is seen through the other.
            rc = SC_AchievementList_Append(s->local, a);
            if (rc == SC_OK && a->unsynced) {
                rc = SC_AchievementList_Append(s->unsynced, a);
                s->synchronizedWithRemote = 0;
            }
        }
    }
    SC_Achievement_Release(a);
    return rc;
}

// Runs at the start of an array element. The reader gives no signal here for the end of an
// element, so the start of the next one completes the one before: with three entries, the first
// two are finished here and the third in PrepareStore.
SC_Error_t newElement(void* target, SC_JSONParser* parser) {
    auto* s = static_cast<SC_AchievementsStore*>(target);
    SC_Error_t rc = finishReading(s);
    if (rc != SC_OK) {
        // The real cause is kept aside because PrepareStore prefers it to whatever code the parser
        // returns for the aborted parse. Without it, running out of memory could pass for a
        // malformed file and be accepted.
        s->readError = rc;
        return rc;
    }
    rc = SC_Achievement_NewForParsing(&s->reading);
    if (rc != SC_OK) return s->readError = rc;
    s->reading->tolerateForeignType = 1;
    return SC_Achievement_StartParsing(s->reading, parser, SC_TRUE);
}

// Finds the record for an award or adds one, loading the file first. The pointer handed out is
// borrowed from the local list, so the caller must not release it. A new record exists in memory
// alone until someone calls Commit.
SC_Error_t newValue(SC_AchievementsStore* s, SC_Award* award, SC_Achievement** out) {
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(s);
    if (rc != SC_OK) return rc;
    SC_Achievement* a = SC_AchievementList_Find(s->local, award);
    if (!a) {
        // A store without a session, or a session without a user identifier, still records the
        // award; the synchronizer fills in the user before it submits.
        const char* user = s->session ? SC_Session_GetUserIdentifier(s->session) : nullptr;
        rc = SC_Achievement_New(&a, award, user, nullptr);
        if (rc != SC_OK) return rc;
        rc = SC_AchievementList_Append(s->local, a);
        SC_Achievement_Release(a);
        if (rc != SC_OK) return rc;
    }
    *out = a;
    return SC_OK;
}

} // namespace

// Also used by New to undo a half-built store, so the release functions have to cope with members
// that were not yet created.
static void SC_AchievementsStore_Destroy(SC_AchievementsStore* s) {
    SC_AchievementList_Release(s->local);
    SC_AchievementList_Release(s->unsynced);
    SC_AwardsBundle_Release(s->bundle);
    SC_Session_Release(s->session);
    SC_String_Release(s->folder);
    SC_Achievement_Release(s->reading);
    SC_Object_ImplDestroy(s);
}
SC_DEFINE_TYPE(AchievementsStore, SC_AchievementsStore_Destroy, SC_Object_ImplDescribePrivate);

// Checks the folder and sets up empty lists but does not touch the file, so a missing or
// unreadable file shows up at first use. The session may be null. The flags are not set here, so
// the code relies on a new object starting with them at zero.
SC_Error_t SC_AchievementsStore_New(SC_AchievementsStore** out, PAL_Context* context, SC_AwardsBundle* bundle,
                                    SC_Session* session, const char* folder) {
    if (!out || !bundle || (folder && !validFolder(folder))) return SC_INVALID_ARGUMENT;
    auto* s = static_cast<SC_AchievementsStore*>(SC_Object_Alloc(sizeof(SC_AchievementsStore)));
    if (!s) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(s);
    SC_OBJECT_SET_TYPE(s, AchievementsStore);
    s->context = context;
    s->bundle = SC_AwardsBundle_Retain(bundle);
    s->session = SC_Session_Retain(session);
    SC_Error_t rc = SC_AchievementList_New(&s->local, 10, 20);
    if (rc == SC_OK) rc = SC_AchievementList_New(&s->unsynced, 10, 20);
    if (rc == SC_OK && folder) rc = SC_String_New(&s->folder, folder);
    if (rc != SC_OK) {
        SC_AchievementsStore_Destroy(s);
        return rc;
    }
    SC_Object_CreationHook(s);
    *out = s;
    return SC_OK;
}

// Loads the file once; after success, further calls return at once. A missing file counts as an
// empty store and a malformed one as whatever could be read. Other failures leave prepared unset,
// so the next call tries again and no caller goes on to overwrite a file that could not be read.
SC_Error_t SC_AchievementsStore_PrepareStore(SC_AchievementsStore* s) {
    if (!s) return SC_INVALID_ARGUMENT;
    if (s->prepared) return SC_OK;
    SC_AchievementList_Flush(s->local); // a failed attempt starts over
    SC_AchievementList_Flush(s->unsynced);
    std::string path = filePath(s);
    if (path.empty()) return SC_FILE_IO_ERROR;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT) {
            s->prepared = 1;
            return SC_OK;
        }
        // Unreadable now is not empty: keep the file for the next try.
        return SC_FILE_IO_ERROR;
    }
    std::string text;
    char piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0) text.append(piece, n);
    // fread returns 0 both at the end of the file and on an error. Only ferror tells them apart,
    // and it has to be asked before fclose.
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) return SC_FILE_IO_ERROR;

    SC_JSONParser* parser = nullptr;
    SC_Error_t rc = SC_JSONParser_New(&parser);
    if (rc != SC_OK) return rc;
    s->readError = SC_OK;
    rc = SC_ObjectArrayReader_Push(parser, newElement, s);
    if (rc == SC_OK) rc = SC_JSONParser_ParseChunk(parser, text.data(), text.size(), SC_TRUE);
    SC_JSONParser_Delete(parser);
    // The last element has no successor to complete it, so it is finished here. This also empties
    // s->reading after a parse that stopped early.
    SC_Error_t last = finishReading(s);
    // An error noted by newElement wins, then the parser's own result, then the result of the last
    // entry.
    if (s->readError != SC_OK) rc = s->readError;
    else if (rc == SC_OK) rc = last;
    if (rc == SC_OK || rc == SC_PARSE_ERROR) {
        if (rc == SC_PARSE_ERROR)
            PAL_LOG_ERROR(kSource, "AchievementsStore %p: store file malformed, kept what could be read",
                          static_cast<void*>(s));
        s->prepared = 1;
        return SC_OK;
    }
    // A partly filled list must not stay visible after a failure, since GetLocalAchievements does
    // not check prepared.
    SC_AchievementList_Flush(s->local);
    SC_AchievementList_Flush(s->unsynced);
    return rc;
}

// Writes the local list as it stands and does not load first, so PrepareStore must have succeeded
// earlier; otherwise the file would be replaced by an incomplete list. On failure the values in
// memory are kept, and the next successful commit writes them.
SC_Error_t SC_AchievementsStore_Commit(SC_AchievementsStore* s) {
    if (!s) return SC_INVALID_ARGUMENT;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 128, 64);
    if (rc != SC_OK) return rc;
    SC_JSONBuilder* builder = nullptr;
    rc = SC_JSONBuilder_New(&builder, buffer);
    if (rc == SC_OK) rc = SC_JSONBuilder_StartArray(builder);
    unsigned int count = SC_AchievementList_GetAchievementsCount(s->local);
    for (unsigned int i = 0; rc == SC_OK && i < count; ++i)
        rc = SC_Achievement_ToJson(SC_AchievementList_GetAchievement(s->local, i), builder, SC_TRUE);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseArray(builder);
    // The builder writes into the buffer, so it goes first and the buffer lives on until the text
    // is on disk.
    SC_JSONBuilder_Delete(builder);
    if (rc != SC_OK) {
        SC_StringBuffer_Delete(buffer);
        return rc;
    }
    // The new text goes to a temporary file first, which then replaces the old one whole: a failed
    // or interrupted write leaves the old store in place.
    std::string path = filePath(s);
    // The temporary file sits beside the target, which keeps both on one file system; rename
    // cannot replace a file across two.
    std::string temporary = path + ".tmp";
    // "/a/b/achievements_store_data" gives "/a/b". An empty path stays empty and is caught by the
    // check before the directory is created.
    std::string folder = path.substr(0, path.find_last_of('/'));
    int fd = -1;
    if (!path.empty() && PAL_EnsurePosixDir(folder.c_str()) == 0)
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        PAL_LOG_ERROR(kSource, "AchievementsStore %p: Cannot open file %s: %s", static_cast<void*>(s),
                      fileName(s).c_str(), PAL_MapErrorToStr(errno == ENOENT ? PAL_IO_FILE_NOT_FOUND : PAL_IO_ERROR));
        SC_StringBuffer_Delete(buffer);
        return SC_FILE_IO_ERROR;
    }
    const char* text = SC_StringBuffer_CharPtr(buffer);
    size_t left = SC_StringBuffer_Length(buffer);
    bool ok = true;
    // write may take less than it was given: with 10000 bytes left and 4096 written, the pointer
    // moves on and 5904 remain. An interrupted call is repeated, and a result of 0 counts as
    // failure so that the loop cannot spin.
    while (ok && left > 0) {
        ssize_t written = write(fd, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) ok = false;
        else {
            text += written;
            left -= static_cast<size_t>(written);
        }
    }
    // The contents must be on disk before the rename. Otherwise a crash could leave the final name
    // pointing at an empty or partial file.
    if (ok && fsync(fd) != 0) ok = false;
    // close runs even after a failed write, so the descriptor is not leaked, and its own error
    // counts because some file systems report write errors this late.
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(temporary.c_str());
    SC_StringBuffer_Delete(buffer);
    return ok ? SC_OK : SC_FILE_IO_ERROR;
}

// An award without a record reports its initial value, and asking does not create a record.
SC_Error_t SC_AchievementsStore_GetValueForAward(SC_AchievementsStore* s, SC_Award* award, int32_t* value) {
    if (!s || !award || !value) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(s);
    if (rc != SC_OK) return rc;
    SC_Achievement* a = SC_AchievementList_Find(s->local, award);
    *value = a ? a->value : SC_Award_GetInitialValue(award);
    return SC_OK;
}

// Values only go up here and may not pass the achieving value. With 3 recorded and 10 needed, 3
// and 11 are ignored with SC_OK, 7 is stored, and 10 is stored and reported as achieved. An
// excessive value is not clamped. becameAchieved can be true together with a file error, because
// it is set before the commit.
SC_Error_t SC_AchievementsStore_SetValueForAward(SC_AchievementsStore* s, SC_Award* award, int32_t value,
                                                 SC_Bool* becameAchieved) {
    if (becameAchieved) *becameAchieved = SC_FALSE;
    if (!s || !award) return SC_INVALID_ARGUMENT;
    SC_Achievement* a = nullptr;
    SC_Error_t rc = newValue(s, award, &a);
    if (rc != SC_OK) return rc;
    if (value <= a->value || value > SC_Award_GetAchievingValue(award)) return SC_OK; // nothing to change
    rc = SC_Achievement_SetValue(a, value);
    if (rc != SC_OK) return rc;
    if (SC_Achievement_IsAchieved(a)) {
        // Even when the file cannot be written, the achievement waits for the next synchronisation.
        if (!SC_AchievementList_Contains(s->unsynced, a)) {
            SC_Error_t appended = SC_AchievementList_Append(s->unsynced, a);
            if (appended != SC_OK) return appended;
        }
        s->synchronizedWithRemote = 0;
        if (becameAchieved) *becameAchieved = SC_TRUE;
    }
    return SC_AchievementsStore_Commit(s);
}

SC_Error_t SC_AchievementsStore_IncrementValueForAward(SC_AchievementsStore* s, SC_Award* award,
                                                       SC_Bool* becameAchieved) {
    if (becameAchieved) *becameAchieved = SC_FALSE;
    int32_t value = 0;
    SC_Error_t rc = SC_AchievementsStore_GetValueForAward(s, award, &value);
    if (rc != SC_OK) return rc;
    // Adding 1 to INT32_MAX would overflow a signed integer, which is undefined. At the achieving
    // value no check is needed, since SetValueForAward ignores the larger number.
    if (value == INT32_MAX) return SC_OK;
    return SC_AchievementsStore_SetValueForAward(s, award, value + 1, becameAchieved);
}

SC_Error_t SC_AchievementsStore_SetAchievedValueForAward(SC_AchievementsStore* s, SC_Award* award,
                                                         SC_Bool* becameAchieved) {
    if (becameAchieved) *becameAchieved = SC_FALSE;
    // The award is checked here because its achieving value is read before SetValueForAward gets
    // to make its own checks.
    if (!award) return SC_INVALID_ARGUMENT;
    return SC_AchievementsStore_SetValueForAward(s, award, SC_Award_GetAchievingValue(award), becameAchieved);
}

// Puts an unfinished award back to its initial value. It calls SC_Achievement_SetValue directly,
// since SetValueForAward refuses to lower a value. An achieved award is left alone: the result is
// SC_OK with wasReset false.
SC_Error_t SC_AchievementsStore_ResetValueForAward(SC_AchievementsStore* s, SC_Award* award, SC_Bool* wasReset) {
    if (wasReset) *wasReset = SC_FALSE;
    if (!s || !award) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(s);
    if (rc != SC_OK) return rc;
    SC_Achievement* a = SC_AchievementList_Find(s->local, award);
    if (!a) { // nothing recorded: already at the minimum
        if (wasReset) *wasReset = SC_TRUE;
        return SC_OK;
    }
    if (SC_Achievement_IsAchieved(a)) return SC_OK;
    rc = SC_Achievement_SetValue(a, SC_Award_GetInitialValue(award));
    if (rc != SC_OK) return rc;
    // Set before the commit, so a caller can see wasReset true along with a file error: the value
    // in memory has changed even though the file has not.
    if (wasReset) *wasReset = SC_TRUE;
    return SC_AchievementsStore_Commit(s);
}

SC_Error_t SC_AchievementsStore_IsAchievedForAward(SC_AchievementsStore* s, SC_Award* award, SC_Bool* achieved) {
    if (!achieved) return SC_INVALID_ARGUMENT;
    int32_t value = 0;
    SC_Error_t rc = SC_AchievementsStore_GetValueForAward(s, award, &value);
    if (rc != SC_OK) return rc;
    *achieved = SC_Award_IsAchievedByValue(award, value);
    return SC_OK;
}

SC_Error_t SC_AchievementsStore_GetAchievementDateForAward(SC_AchievementsStore* s, SC_Award* award, SC_String** date) {
    if (!s || !award || !date) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(s);
    if (rc != SC_OK) return rc;
    // The date is handed out without a retain, so a caller that keeps it must retain it. An award
    // in progress gives null with SC_OK, just like one without a record.
    SC_Achievement* a = SC_AchievementList_Find(s->local, award);
    *date = a && SC_Achievement_IsAchieved(a) ? a->date : nullptr;
    return SC_OK;
}

// Brings the service's list into the local one and writes the file at most once, at the end. If an
// append fails midway, the entries merged so far stay in memory and the file is not written.
SC_Error_t SC_AchievementsStore_MergeAchievements(SC_AchievementsStore* s, SC_AchievementList* remote) {
    if (!s || !remote) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(s);
    if (rc != SC_OK) return rc;
    bool changed = false;
    unsigned int n = SC_AchievementList_GetAchievementsCount(remote);
    for (unsigned int i = 0; i < n; ++i) {
        SC_Achievement* r = SC_AchievementList_GetAchievement(remote, i);
        if (!r->award) continue;
        SC_Achievement* local = SC_AchievementList_Find(s->local, r->award);
        if (local) {
            // The state before the update is remembered because an update alone is no reason to
            // write. If the local entry was already synced, had an identifier and keeps its value,
            // the file is left alone; a new value, a confirmed unsynced entry or a first
            // identifier causes a write.
            int32_t before = local->value;
            bool wasUnsynced = local->unsynced;
            bool hadId = local->identifier != nullptr;
            if (SC_Achievement_UpdateWithAchievement(local, r) &&
                (before != local->value || wasUnsynced || !hadId))
                changed = true;
        } else {
            // This entry came from the service, so it must not count as unsynced; otherwise the
            // synchronizer would send it straight back.
            r->unsynced = 0;
            rc = SC_AchievementList_Append(s->local, r);
            if (rc != SC_OK) return rc;
            changed = true;
        }
    }
    return changed ? SC_AchievementsStore_Commit(s) : SC_OK;
}

// Both getters lend the store's own list without loading the file, so before PrepareStore has
// succeeded the local list does not reflect what is stored.
SC_AchievementList* SC_AchievementsStore_GetLocalAchievements(SC_AchievementsStore* s) { return s->local; }
SC_AchievementList* SC_AchievementsStore_GetUnsyncedAchievements(SC_AchievementsStore* s) { return s->unsynced; }

SC_Error_t SC_AchievementsStore_AddUnsyncedAchievements(SC_AchievementsStore* s, SC_AchievementList* list) {
    if (!s || !list) return SC_INVALID_ARGUMENT;
    unsigned int before = SC_AchievementList_GetAchievementsCount(s->unsynced);
    SC_Error_t rc = SC_AchievementList_AppendUnsyncedFromList(s->unsynced, list);
    // The counts are compared instead of testing rc, because a failure partway may still have
    // added some entries, and those need synchronizing too.
    if (SC_AchievementList_GetAchievementsCount(s->unsynced) != before) s->synchronizedWithRemote = 0;
    return rc;
}

// Clears the waiting list and sets the flag in memory; the local list stays as it is. Writing the
// file is left to the caller, which follows up with Commit.
void SC_AchievementsStore_MarkSynchronized(SC_AchievementsStore* s) {
    s->synchronizedWithRemote = 1;
    SC_AchievementList_Flush(s->unsynced);
}

SC_Bool SC_AchievementsStore_IsSynchronizedWithRemote(SC_AchievementsStore* s) {
    return s->synchronizedWithRemote ? SC_TRUE : SC_FALSE;
}
SC_AchievementsStore* SC_AchievementsStore_Retain(SC_AchievementsStore* s) {
    return static_cast<SC_AchievementsStore*>(SC_Object_Retain(s));
}
void SC_AchievementsStore_Release(SC_AchievementsStore* s) { SC_Object_Release(s); }
