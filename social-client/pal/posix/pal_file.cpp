// Client files: path resolution (read-only application folder with a fall-back to the writable
// home folder), folder creation and the file operations.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pal.h"

struct PAL_File {
    FILE* stream;
    int mode;
};

static const char kSource[] = "pal_file.c";

namespace {

std::string directoryPart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// The path of a name in the write or read location; false when it would not fit.
bool makePath(const char* name, int mode, std::string& path) {
    if (name[0] == '/') ++name;
    std::string home = envOr("HOME", ".");
    std::string writePath = home + "/social/" + name;
    path = writePath;
    if (mode == PAL_FILE_MODE_READ) {
        std::string base;
        const char* user = std::getenv("USER");
        if (user && std::strcmp(user, "devuser") == 0) {
            base = directoryPart(envOr("_", "."));
        } else {
            base = directoryPart(home) + "/" + "app/native";
        }
        std::string readPath = base + "/social/" + name;
        if (readPath.size() >= PAL_MAX_PATH) return false;
        struct stat status {};
        if (stat(readPath.c_str(), &status) == 0 || errno != ENOENT) path = readPath;
    }
    // A path that does not fit is refused rather than cut: a cut path could name another file.
    return path.size() < PAL_MAX_PATH;
}

} // namespace

char* PAL_CreatePosixPathName(const char* name, int mode) {
    if (!name) return nullptr;
    std::string path;
    if (!makePath(name, mode, path)) return nullptr;
    return PAL_StrDup(path.c_str());
}

int PAL_EnsurePosixDir(const char* path) {
    if (!path) return -1;
    std::string p(path);
    if (p == "/") return 0;
    if (p == "." || p.empty()) return -1;
    if (PAL_EnsurePosixDir(directoryPart(p).c_str()) != 0) return -1;
    if (mkdir(p.c_str(), 0740) == 0) return 0;
    if (errno == EEXIST) {
        struct stat status {};
        if (stat(p.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
    }
    PAL_LOG_ERROR(kSource, "can't create dir");
    return -1;
}

PAL_Error_t PAL_File_Open(PAL_Context*, PAL_File** out, const char* name, int mode) {
    if (!out || !name || (mode != PAL_FILE_MODE_READ && mode != PAL_FILE_MODE_WRITE)) return PAL_INVALID_ARGUMENT;
    std::string path;
    if (!makePath(name, mode, path)) return PAL_IO_ERROR;
    auto* file = static_cast<PAL_File*>(PAL_Alloc(sizeof(PAL_File)));
    if (!file) return PAL_OUT_OF_MEMORY;
    std::string directory = directoryPart(path);
    if (directory == "." || PAL_EnsurePosixDir(directory.c_str()) != 0) {
        PAL_Free(file);
        return PAL_IO_FILE_NOT_FOUND;
    }
    file->stream = std::fopen(path.c_str(), mode == PAL_FILE_MODE_WRITE ? "w+" : "r");
    if (!file->stream) {
        int error = errno;
        PAL_Free(file);
        return error == ENOENT ? PAL_IO_FILE_NOT_FOUND : PAL_IO_ERROR;
    }
    file->mode = mode;
    *out = file;
    return PAL_OK;
}

PAL_Error_t PAL_File_Read(PAL_File* file, void* buffer, size_t* count, size_t size) {
    if (!file || !count) return PAL_INVALID_ARGUMENT;
    *count = 0;
    if (file->mode != PAL_FILE_MODE_READ) return PAL_IO_PERMISSIONS;
    size_t n = std::fread(buffer, 1, size, file->stream);
    if (n == 0 && std::ferror(file->stream)) return PAL_IO_ERROR;
    *count = n;
    return PAL_OK;
}

PAL_Error_t PAL_File_Write(PAL_File* file, const void* bytes, size_t length) {
    if (!file) return PAL_INVALID_ARGUMENT;
    if (file->mode != PAL_FILE_MODE_WRITE) return PAL_IO_PERMISSIONS;
    if (length == 0) return PAL_OK;
    if (!bytes) return PAL_INVALID_ARGUMENT;
    // Every byte or a failure: a short write is one, with or without the stream's error flag.
    if (std::fwrite(bytes, 1, length, file->stream) != length) return PAL_IO_ERROR;
    return PAL_OK;
}

PAL_Error_t PAL_File_ReadLine(PAL_File* file, char* buffer, size_t* length, size_t size) {
    if (!file || !length || !buffer || size == 0) return PAL_INVALID_ARGUMENT;
    *length = 0;
    buffer[0] = '\0';
    if (file->mode != PAL_FILE_MODE_READ) return PAL_IO_PERMISSIONS;
    if (!std::fgets(buffer, static_cast<int>(size), file->stream)) {
        buffer[0] = '\0';
        return std::ferror(file->stream) ? PAL_IO_ERROR : PAL_OK;
    }
    *length = std::strlen(buffer);
    return PAL_OK;
}

PAL_Error_t PAL_File_Close(PAL_File* file) {
    if (!file) return PAL_INVALID_ARGUMENT;
    // Buffered bytes reach the file only here: a full disk shows up as a failed close.
    bool failed = file->stream && std::fclose(file->stream) != 0;
    PAL_Free(file);
    return failed ? PAL_IO_ERROR : PAL_OK;
}
