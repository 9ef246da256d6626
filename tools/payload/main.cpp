// payload: packs files into the updater's payload format and unpacks them again.
//
//   payload pack [--fast] IN OUT   writes the payload for the file IN to OUT: the
//                                  smallest the format allows, or with --fast the
//                                  greedy packer's, sooner
//   payload unpack IN OUT          decodes the payload IN into the file OUT
//   payload info IN                prints the header fields of the payload IN
//
// IN or OUT "-" is standard input or output, "stdin" or "stdout" in messages. A regular OUT (or a new one)
// appears only when the command succeeds: the bytes go to a temporary file beside it, which is renamed over
// OUT at the end and removed on any failure. Any other OUT, a device, a named pipe or standard output, is
// written directly, as gzip does. unpack streams: a regular IN is read with one request into the decoder's
// buffer, and every block the decoder writes goes straight to OUT, so that its memory is the decoder's own
// (PackedSize + 256 + 3 MiB), however large OUT becomes. Any other IN is read whole into memory first, so
// that a header that promises more than it holds is still found before the decoder allocates for it. Errors
// name the file they concern. Exit status: 0 on success, 1 on failure (the reason on stderr), 2 on bad usage.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PayloadDecoder.h"
#include "PayloadEncoder.h"

namespace {

// A failure that concerns one file, reported as "FILE: REASON".
struct FileError : std::runtime_error {
    FileError(const std::string& path, const std::string& reason) : std::runtime_error(path + ": " + reason)
    {
    }
};

// What the system said about the last call that failed.
std::string SystemReason()
{
    return std::strerror(errno);
}

// Moves up to count bytes with read(2) or write(2), retrying until all are moved,
// the file ends or an error stops it; returns how many were moved and leaves the
// error in errno.
template <typename Buffer, typename Call>
std::int64_t Transfer(Buffer* buffer, std::int64_t count, Call call)
{
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = call(buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

// A file descriptor that this program opened, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1, bool owned = true) : fd_(fd), owned_(owned) {}
    ~Descriptor()
    {
        if (owned_ && fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    // Closes it now; false when the system reports an error (a write it deferred).
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return !owned_ || fd < 0 || close(fd) == 0;
    }

private:
    int fd_;
    bool owned_;
};

// IN, read from its current position: a regular file with read(2) calls straight
// into the caller's memory, anything else (a pipe, a device, standard input) read
// whole at the start, so that Remaining is known either way.
class InputFile : public TStream {
public:
    explicit InputFile(const std::string& path)
        : path_(path == "-" ? "stdin" : path),
          fd_(path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC), path != "-")
    {
        struct stat st;
        if (fd_.Get() < 0 || fstat(fd_.Get(), &st) != 0) throw FileError(path_, SystemReason());
        const off_t at = S_ISREG(st.st_mode) ? lseek(fd_.Get(), 0, SEEK_CUR) : -1;
        if (at >= 0) {
            remaining_ = st.st_size > at ? st.st_size - at : 0;
            return;
        }
        char chunk[65536];
        for (;;) {
            const std::int64_t n = Transfer(
                chunk, sizeof chunk, [this](char* to, std::size_t size) { return ReadSome(to, size); });
            bytes_.insert(bytes_.end(), chunk, chunk + n);
            if (n < std::int64_t(sizeof chunk)) break;
        }
        if (errno_ != 0) throw FileError(path_, std::strerror(errno_));
        buffered_ = true;
        remaining_ = std::int64_t(bytes_.size());
    }

    const std::string& Path() const { return path_; }
    std::int64_t Remaining() const override { return remaining_; }

    // Everything from here to the end.
    std::vector<unsigned char> ReadAll()
    {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(remaining_));
        ReadBuffer(bytes.data(), remaining_);
        return bytes;
    }

protected:
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        std::int64_t n = std::min(count, remaining_);
        if (buffered_) {
            std::memcpy(buffer, bytes_.data() + (bytes_.size() - std::size_t(remaining_)), std::size_t(n));
        } else {
            n = Transfer(static_cast<char*>(buffer), n,
                         [this](char* to, std::size_t size) { return ReadSome(to, size); });
        }
        remaining_ -= n;
        return n;
    }

private:
    // read(2) on IN, keeping the error of a call that fails.
    ssize_t ReadSome(char* to, std::size_t size)
    {
        const ssize_t n = read(fd_.Get(), to, size);
        errno_ = n < 0 ? errno : 0;
        return n;
    }

    std::string path_;
    Descriptor fd_;
    bool buffered_ = false;
    std::vector<unsigned char> bytes_;  // a non-regular IN, whole
    std::int64_t remaining_ = 0;
    int errno_ = 0;  // of the read that failed, if one did
};

// OUT. A regular file, or a new one, is written to a temporary file beside it that
// becomes OUT only when Commit is called, and otherwise goes away; anything else
// (a device, a named pipe, standard output) is written directly. A symbolic link
// counts as what it leads to, and stays a link. Unbuffered: every WriteBuffer is
// one write(2) of the caller's bytes (more only if the system takes them in parts).
class OutputFile : public TStream {
public:
    explicit OutputFile(const std::string& path) : path_(path == "-" ? "stdout" : path)
    {
        if (path == "-") {
            fd_ = std::make_unique<Descriptor>(STDOUT_FILENO, false);
            return;
        }
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            fd_ = std::make_unique<Descriptor>(open(path.c_str(), O_WRONLY | O_CLOEXEC));
            if (fd_->Get() < 0) throw FileError(path_, SystemReason());
            return;
        }
        // A link is followed, so that the file it leads to is replaced and not the link.
        std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
        target_ = real ? real.get() : path;
        temp_ = target_ + ".XXXXXX";
        fd_ = std::make_unique<Descriptor>(mkstemp(temp_.data()));
        // mkstemp makes the file private; OUT gets the permissions a new file would.
        const mode_t mask = umask(0);
        umask(mask);
        if (fd_->Get() < 0 || fchmod(fd_->Get(), 0666 & ~mask) != 0) {
            const std::string reason = SystemReason();
            Discard();
            throw FileError(path_, reason);
        }
    }
    ~OutputFile() override { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Path() const { return path_; }
    // Why the last write failed.
    std::string WriteFailure() const
    {
        return errno_ != 0 ? std::strerror(errno_) : "ストリームへの書き込みエラー";
    }

    // Makes the bytes written OUT: closes the file and renames a temporary one.
    void Commit()
    {
        const bool closed = fd_->Close();
        if (!closed || (!temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)) {
            const std::string reason = SystemReason();
            Discard();
            throw FileError(path_, reason);
        }
        temp_.clear();
    }

protected:
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        return Transfer(static_cast<const char*>(buffer), count, [this](const char* at, std::size_t size) {
            const ssize_t n = write(fd_->Get(), at, size);
            errno_ = n < 0 ? errno : 0;
            return n;
        });
    }

private:
    // Removes the temporary file, if there is one.
    void Discard()
    {
        fd_->Close();
        if (!temp_.empty()) std::remove(temp_.c_str());
        temp_.clear();
    }

    std::string path_;    // as given
    std::string target_;  // the file a temporary one replaces
    std::string temp_;    // the temporary file, while there is one
    std::unique_ptr<Descriptor> fd_;
    int errno_ = 0;  // of the write that failed, if one did
};

// Runs work, which reads in and writes out, and names the file that a failure
// concerns: out for a failed write, in for everything else.
template <typename Work>
void Between(InputFile& in, OutputFile& out, Work work)
{
    try {
        work();
    } catch (const EWriteError&) {
        throw FileError(out.Path(), out.WriteFailure());
    } catch (const Exception& e) {
        throw FileError(in.Path(), e.Message());
    } catch (const std::exception& e) {
        throw FileError(in.Path(), e.what());
    }
    out.Commit();
}

void Pack(const std::string& inPath, const std::string& outPath, PackMode mode)
{
    InputFile in(inPath);
    OutputFile out(outPath);
    Between(in, out, [&] {
        const std::vector<unsigned char> payload = PackPayload(in.ReadAll(), mode);
        out.WriteBuffer(payload.data(), static_cast<std::int64_t>(payload.size()));
    });
}

void Unpack(const std::string& inPath, const std::string& outPath)
{
    InputFile in(inPath);
    OutputFile out(outPath);
    Between(in, out, [&] { DecodePayload(in, out); });
}

void Info(const std::string& inPath)
{
    InputFile in(inPath);
    std::vector<unsigned char> bytes;
    try {
        bytes = in.ReadAll();
    } catch (const Exception& e) {
        throw FileError(in.Path(), e.Message());
    }
    if (bytes.size() < PayloadHeader::kSize) throw FileError(in.Path(), "shorter than a payload header");
    const PayloadHeader h = PayloadHeader::Parse(bytes.data());

    auto printable = [](unsigned char c) { return c >= 0x20 && c < 0x7F ? char(c) : '.'; };
    char line[160];
    std::snprintf(line, sizeof line, "signature     %c%c (%02X %02X)\n", printable(h.Signature[0]),
                  printable(h.Signature[1]), h.Signature[0], h.Signature[1]);
    std::cout << line;
    std::snprintf(line, sizeof line, "byte 2, 3     %02X %02X\n", h.Byte2, h.Byte3);
    std::cout << line;
    std::cout << "packed size   " << h.PackedSize << '\n';
    std::cout << "unpacked size " << h.UnpackedSize << '\n';
    std::cout << "reserved      " << h.Reserved << '\n';
    std::cout << "file size     " << bytes.size() << " (header " << PayloadHeader::kSize << ", then "
              << bytes.size() - PayloadHeader::kSize << ")\n";
}

int Usage()
{
    std::cerr << "usage: payload pack [--fast] IN OUT\n"
                 "       payload unpack IN OUT\n"
                 "       payload info IN\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    try {
        if (command == "pack") {
            // Options come first; a name that starts like one is a mistake.
            const bool fast = args.size() > 1 && args[1] == "--fast";
            const std::size_t first = fast ? 2 : 1;
            if (args.size() != first + 2 || args[first].rfind("--", 0) == 0) return Usage();
            Pack(args[first], args[first + 1], fast ? PackMode::Fast : PackMode::Optimal);
        } else if (command == "unpack" && args.size() == 3) {
            Unpack(args[1], args[2]);
        } else if (command == "info" && args.size() == 2) {
            Info(args[1]);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "payload " << command << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
