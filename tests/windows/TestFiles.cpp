/*
 * Implements the test helpers: file reading, writing and listing through the wide Win32 calls,
 * with ToWide and FromWide at each boundary; a per-test temporary installation folder created in
 * SetUp and removed recursively in TearDown; and the maker's registry key moved into a backup key
 * under HKEY_CURRENT_USER before a test and copied back after it. SetMakerKeyAside and
 * PutMakerKeyBack work as a pair, and the backup key lets a later run recover a key that an
 * interrupted run left set aside.
 */
#include "TestFiles.h"

#include <algorithm>

#include "FileStreams.h"
#include "Text.h"

const wchar_t kMakerKey[] = L"Software\\KESTRAVO";

std::wstring TitleKey()
{
    // Written as a wide literal, apart from the program's code page 932 texts, so a
    // wrong conversion in the program cannot hide behind the same one here.
    return L"Software\\KESTRAVO\\ミルカナード";
}

// A file that cannot be opened never enters the loop and gives an empty string; otherwise 64 KiB
// chunks are appended until a read returns zero bytes or fails.
std::string ReadBytes(const std::string& path)
{
    const UniqueFile file(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (file && ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got != 0)
        bytes.append(chunk, got);
    return bytes;
}

// CREATE_ALWAYS replaces any existing file, and sharing mode 0 keeps others out while writing; a
// failed ASSERT returns from this helper only.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    const UniqueFile file(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

bool Exists(const std::string& path)
{
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesW(ToWide(path).c_str());
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(ToWide(folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(FromWide(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The sample is built here: 1 + 4096 * 600 = 2,457,601 bytes of A followed by END and CRLF,
// 2,457,606 bytes in all. An unknown name records a failure and returns empty text.
std::string PackedFrom(const std::string& resource)
{
    // payloads/make_test_payloads.py packs the sample.
    if (resource == "SAMPLE") return std::string(1 + 4096 * 600, 'A') + "END\r\n";
    // The source files are read with ReadBytes, so a missing one gives empty text rather than an
    // error.
    const std::string source = std::string(RQX_SOURCE_DIR) + "/resources/payload-src/";
    if (resource == "SCR2") return ReadBytes(source + "md_scr2.med");
    if (resource == "TXT") return ReadBytes(source + "readme.txt");
    ADD_FAILURE() << "no source known for the payload " << resource;
    return {};
}

namespace {

// Expects a trailing backslash, like Entries. Each entry's attributes are reset first so read-only
// files can be deleted, folders recurse, and the folder itself goes last; every failure is
// ignored.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + L"\\");
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

bool KeyExists(const wchar_t* path)
{
    UniqueHKey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// Where the maker's key waits while a test runs. A copy left here by a run that
// was cut short is the original and is never overwritten.
const wchar_t kSavedMakerKey[] = L"Software\\rqx-tests-saved-KESTRAVO";

}  // namespace

void InstallFolderTest::SetUp()
{
    // The process id separates concurrent test processes and the counter separates tests within
    // one, so each folder is new and CreateDirectoryW fails if it is not.
    static int count = 0;
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    // A Japanese name, so that every test also shows the paths crossing into Win32 intact.
    folder_ = FromWide(temp) + "rqx-インストール先-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++count) + "\\";
    ASSERT_TRUE(CreateDirectoryW(ToWide(folder_).c_str(), nullptr)) << folder_;
}

void InstallFolderTest::TearDown()
{
    // folder_ stays empty only if GetTempPathW failed, and then there is nothing to remove.
    if (!folder_.empty()) RemoveTree(ToWide(folder_));
}

void SetMakerKeyAside()
{
    // Copies only when no backup exists yet, so a backup left by an interrupted run is kept rather
    // than replaced by the key that run left in place; the maker's key is deleted either way.
    if (!KeyExists(kSavedMakerKey) && KeyExists(kMakerKey)) {
        UniqueHKey saved;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSavedMakerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, saved.put(), nullptr),
                  ERROR_SUCCESS);
        UniqueHKey maker;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, KEY_READ, maker.put()), ERROR_SUCCESS);
        ASSERT_EQ(RegCopyTreeW(maker.get(), nullptr, saved.get()), ERROR_SUCCESS);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    ASSERT_FALSE(KeyExists(kMakerKey));
}

void PutMakerKeyBack()
{
    // Whatever the test left is deleted first; with no backup the maker's key then stays absent,
    // as it was before SetMakerKeyAside.
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    if (!KeyExists(kSavedMakerKey)) return;
    UniqueHKey maker;
    UniqueHKey saved;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, maker.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSavedMakerKey, 0, KEY_READ, saved.put()), ERROR_SUCCESS);
    ASSERT_EQ(RegCopyTreeW(saved.get(), nullptr, maker.get()), ERROR_SUCCESS);
    // The backup's handle is closed before its tree is deleted.
    saved.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, kSavedMakerKey);
}
