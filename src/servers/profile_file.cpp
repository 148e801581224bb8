#include "servers/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

namespace vexor {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A file we may write that still has a write bit: mode 0444 is read-only for root too.
bool MayReplace(const std::string& path, const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool FolderTakesNewFile(const std::string& path) {
    return faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& data) {
    data.clear();
    // Non-blocking open: a FIFO planted as the profile must not hang the window.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat st;
    FileRead result = FileRead::Failed;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            // The size is a hint; the file is read until its end, whatever it has grown to.
            data.resize(static_cast<size_t>(st.st_size) + 1);
            size_t used = 0;
            for (;;) {
                if (used == data.size()) data.resize(data.size() * 2);
                const ssize_t n = read(fd, data.data() + used, data.size() - used);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) break;
                if (n == 0) {
                    data.resize(used);
                    result = FileRead::Whole;
                    break;
                }
                used += static_cast<size_t>(n);
            }
        } catch (const std::bad_alloc&) {
        }
    }
    close(fd);
    if (result != FileRead::Whole) data.clear();
    return result;
}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target);
        if (n < 0) return current;  // no link (or nothing there yet): this is the file
        if (static_cast<size_t>(n) >= sizeof target) return {};
        const std::string link(target, static_cast<size_t>(n));
        current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    return {};
}

bool ProfileWritable(const std::string& path) {
    const std::string target = FollowLinks(path);
    if (target.empty()) return false;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (!MayReplace(target, st)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return FolderTakesNewFile(target);
}

bool ReplaceFileContents(const std::string& path, const std::string& data) {
    const std::string target = FollowLinks(path);
    if (target.empty()) return false;
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !MayReplace(target, st)) return false;

    int fd;
    std::string temp;
    if (exists) {
        // A fresh name nobody can have planted a link at, beside the file so rename is atomic.
        const size_t slash = target.rfind('/');
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        temp = FolderOf(target) + "/." + name + ".XXXXXX";
        fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return false;
        if (fchmod(fd, st.st_mode & 07777) != 0) {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
    } else {
        // A new profile is made in place, exclusively, with the usual permissions for the umask.
        fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
    }
    const std::string& written = exists ? temp : target;
    const bool ok = WriteAll(fd, data) && fsync(fd) == 0;
    if (close(fd) != 0 || !ok || (exists && rename(temp.c_str(), target.c_str()) != 0)) {
        unlink(written.c_str());
        return false;
    }
    return true;
}

}  // namespace vexor
