#include "FileStreams.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "SysUtils.h"
#include "Text.h"

namespace {

const char kCannotCreate[] = "ファイル %s を作成できません";
const char kWriteError[] = "ストリームへの書き込みエラー";

// WriteFile moves at most this many bytes in one call.
constexpr std::int64_t kMaxTransfer = 0x40000000;

// A read-only target must refuse its replacement, as it refuses being created
// anew. Windows refuses such a move by itself, but not every system that runs the
// program does (Wine running as root replaces the file), so the attribute is
// looked at first. A target that another program has open is refused by the move.
bool IsReadOnly(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The temporary files of a replacement are named "rqx", four upper-case
// hexadecimal digits and ".tmp" (rqx0000.tmp to rqxFFFF.tmp), always in that form,
// so that what a run cut short leaves behind can be told from everything else.
constexpr wchar_t kTemporaryPrefix[] = L"rqx";
constexpr wchar_t kTemporaryExtension[] = L".tmp";
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
constexpr std::size_t kTemporaryDigits = 4;
constexpr unsigned kTemporaryNames = 0x10000;

std::wstring TemporaryName(unsigned number)
{
    std::wstring name = kTemporaryPrefix;
    for (std::size_t i = kTemporaryDigits; i-- > 0;) name += kHexDigits[(number >> (4 * i)) & 0xF];
    return name + kTemporaryExtension;
}

bool IsTemporaryName(const std::wstring& name)
{
    const std::wstring prefix = kTemporaryPrefix;
    const std::wstring extension = kTemporaryExtension;
    if (name.size() != prefix.size() + kTemporaryDigits + extension.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(prefix.size() + kTemporaryDigits, extension.size(), extension) != 0) return false;
    for (std::size_t i = 0; i < kTemporaryDigits; ++i) {
        if (std::wcschr(kHexDigits, name[prefix.size() + i]) == nullptr) return false;
    }
    return true;
}

using UniqueFind = UniqueHandle<HANDLE, &::FindClose, -1>;

// Deletes the temporary files that replacements in the folder left when they were
// cut short (the process killed, the machine switched off): plain files named as
// replacements name theirs, and nothing else. A file that is still open, or
// read-only, is left where it is.
void RemoveLeftoverTemporaryFiles(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const UniqueFind search(
        FindFirstFileW((folder + kTemporaryPrefix + L"*" + kTemporaryExtension).c_str(), &found));
    if (!search) return;
    constexpr DWORD kNotOurs =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT;
    do {
        // The pattern also matches short names and other cases; the name itself decides.
        if (!(found.dwFileAttributes & kNotOurs) && IsTemporaryName(found.cFileName))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search.get(), &found));
}

// Creates a new, empty temporary file in the folder, under the first name that no
// file there has, and gives its path; nothing when the folder takes no new file.
std::optional<std::wstring> CreateTemporaryFile(const std::wstring& folder)
{
    for (unsigned number = 0; number < kTemporaryNames; ++number) {
        const std::wstring path = folder + TemporaryName(number);
        const UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return path;
        const DWORD error = GetLastError();
        // A file of that name (or one being deleted, which refuses access) takes the next name.
        const bool taken =
            error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!taken) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

BOOL(WINAPI* FlushFile)(HANDLE file) = &::FlushFileBuffers;

TResourceStream::TResourceStream(const std::string& name)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    // Resource names are ASCII, so the ANSI lookup is exact; type 10 is RT_RCDATA.
    const HRSRC found = FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(10));
    if (found) resource_.reset(LoadResource(module, found));
    if (resource_) bytes_ = static_cast<const unsigned char*>(LockResource(resource_.get()));
    if (!bytes_) throw EResNotFound(Format("%s リソースが見つかりません", name));
    size_ = SizeofResource(module, found);
}

std::int64_t TResourceStream::Remaining() const
{
    return size_ - position_;
}

std::int64_t TResourceStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, Remaining());
    if (n != 0) std::memcpy(buffer, bytes_ + position_, std::size_t(n));
    position_ += n;
    return n;
}

TFileStream::TFileStream(const std::string& fileName, [[maybe_unused]] TFileMode mode)
    : file_(CreateFileW(ToWide(fileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr))
{
    if (!file_) throw EFCreateError(Format(kCannotCreate, fileName));
}

void TFileStream::Flush()
{
    if (!FlushFile(file_.get())) throw EWriteError(kWriteError);
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        const auto ask = DWORD(std::min(count - done, kMaxTransfer));
        if (!WriteFile(file_.get(), bytes + done, ask, &moved, nullptr) || moved == 0) break;
        done += moved;
    }
    return done;
}

bool DeleteFile(const std::string& fileName)
{
    return DeleteFileW(ToWide(fileName).c_str()) != FALSE;
}

TFileReplacement::TTemporaryFile::~TTemporaryFile()
{
    if (!path_.empty()) DeleteFile(path_);
}

TFileReplacement::TFileReplacement(const std::string& target) : target_(target)
{
    // Empty for a bare file name and "C:" for "C:name": a name joined to either
    // lands in the current folder there, as the target does.
    const std::wstring folder = ToWide(FolderOf(target));
    RemoveLeftoverTemporaryFiles(folder);
    const std::optional<std::wstring> temporary = CreateTemporaryFile(folder);
    if (!temporary) throw EFCreateError(Format(kCannotCreate, target_));
    temporary_.Take(FromWide(*temporary));
    try {
        file_.emplace(temporary_.Path(), fmCreate);
    } catch (const EFCreateError&) {
        throw EFCreateError(Format(kCannotCreate, target_));
    }
}

TFileReplacement::~TFileReplacement() = default;

void TFileReplacement::Commit()
{
    if (file_) {
        file_->Flush();
        file_.reset();
    }
    const std::wstring target = ToWide(target_);
    if (IsReadOnly(target) || !MoveFileExW(ToWide(temporary_.Path()).c_str(), target.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EFCreateError(Format(kCannotCreate, target_));
    temporary_.Keep();
}

std::int64_t TFileReplacement::Write(const void* buffer, std::int64_t count)
{
    if (!file_) return 0;
    file_->WriteBuffer(buffer, count);
    return count;
}
