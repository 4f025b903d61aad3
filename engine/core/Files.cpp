/*
 * Reads and writes whole files through POSIX descriptors and checks text for size, nesting and
 * encoding. File failures come back as a phrase built from errno or from the file's type and size.
 * Both UTF-8 functions step through the text with the same sequence check, so they agree on what
 * is valid.
 */
#include "engine/core/Files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes the descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Needs a non-empty view; both callers stop at the end of the text.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 to E0 9F would encode values below U+0800, which fit in two bytes; ED A0 and up
        // would encode surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 80 to F0 8F would encode values below U+10000, and F4 90 would already be U+110000.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off at the end of the text gives 0 and is not
    // read past.
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::filesystem::path CorruptFileAsideName(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    // With an error code exists does not throw; a failed lookup reads as "not there" and ends the
    // search with that name.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt." + std::to_string(n);
    }
    return aside;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           std::string* problem) {
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (problem) *problem = std::move(reason);
        return std::nullopt;
    };
    // Non-blocking, so that opening a pipe returns at once; the type is checked right after.
    const FileDescriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) return fail("cannot be opened: " + ErrnoText(errno));
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) return fail("cannot be read: " + ErrnoText(errno));
    // Checked on the open descriptor, so the type and size belong to the very file that is read.
    if (!S_ISREG(info.st_mode)) {
        return fail(S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
    }
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    // Refused before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return fail(tooLarge);
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    char extra = 0;
    while (true) {
        // Once the stated size is read, one more byte tells whether the file has grown.
        char* into = done < text.size() ? text.data() + done : &extra;
        // A 10-byte file asks for 10 bytes and then for 1; that second read returns 0 and ends the
        // loop.
        const size_t want = done < text.size() ? text.size() - done : 1;
        const ssize_t n = ::read(in.fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot be read: " + ErrnoText(errno));
        if (n == 0) break;
        if (into == &extra) return fail(tooLarge);
        done += static_cast<size_t>(n);
    }
    // A file that shrank meanwhile ends early, and the unused zero bytes are cut off.
    text.resize(done);
    return text;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                    std::string* problem) {
    const FileDescriptor out{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        if (problem) *problem = "cannot be created: " + ErrnoText(errno);
        return false;
    }
    int error = 0;
    while (!bytes.empty() && error == 0) {
        const ssize_t n = ::write(out.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes makes no progress and would repeat forever, so it counts as a full
        // disk.
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
        } else {
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // EINVAL means the target, such as a pipe, does not support syncing, which is no failure to
    // write.
    if (error == 0 && ::fsync(out.fd) != 0 && errno != EINVAL) error = errno;
    if (error == 0) return true;
    // What was written is of no use; a device or pipe at the path is left alone.
    struct stat info {};
    if (::fstat(out.fd, &info) == 0 && S_ISREG(info.st_mode)) ::unlink(file.c_str());
    // Uses the saved error, because fstat and unlink may have changed errno.
    if (problem) *problem = "could not be written completely: " + ErrnoText(error);
    return false;
}

std::string JsonLimitProblem(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        return "is larger than " + std::to_string(limits.maxBytes) + " bytes";
    }
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, [[1],[2]] passes because depth falls back to 1 between the inner
            // arrays, while [[[ fails at its third bracket.
            if (++depth > limits.maxDepth) {
                return "nests deeper than " + std::to_string(limits.maxDepth) + " levels";
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return "";
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text.substr(i));
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a good character after a broken sequence survives: E2
            // 82 41 becomes two U+FFFD and then "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace Engine
