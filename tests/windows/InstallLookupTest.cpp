// The installation lookup: HKEY_CURRENT_USER\Software\KESTRAVO\ミルカナード, value
// "GameDir", into InstallDir; and the check of what it found.
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <gtest/gtest.h>
#include <string>

#include "CaseName.h"
#include "Handle.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "Text.h"
#include "Unit1.h"

namespace {

// The bytes of a string value as the registry stores it: UTF-16 with its NUL.
std::string Sz(const std::wstring& text)
{
    // Counts one more character than the text for its terminating NUL, times the two bytes of a
    // wchar_t on Windows: Sz(L"C:\\Games\\") is 9 characters, so 20 bytes, which is why the cases
    // below cut it to 18 to drop only the NUL.
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// Creates the title key under root, and the maker's key along its path if it is missing, then
// stores data under GameDir as raw bytes of the given type; a failed ASSERT here ends only this
// helper, and the calling test goes on.
void SetGameDir(HKEY root, DWORD type, const std::string& data)
{
    UniqueHKey title;
    ASSERT_EQ(RegCreateKeyExW(root, TitleKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, title.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(title.get(), L"GameDir", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             DWORD(data.size())),
              ERROR_SUCCESS);
}

// Opens with KEY_READ only, so a key that exists but refuses reading counts as missing.
bool KeyExists(HKEY root, const std::wstring& path)
{
    UniqueHKey key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// One registry value and what ReadInstallDir must make of it; found equal to kUntouched means
// InstallDir must keep the value the test put there.
struct LookupCase {
    const char* name;
    const char* description;
    DWORD type;
    std::string data;
    std::string found;  // InstallDir afterwards
    const char* error;  // the ERegistryException's message, or none
};

// Lets gtest name a failing case by its description instead of dumping the raw bytes of data.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.description;
}

// Expected message for each value type the lookup refuses: a DWORD, a multi-string, and binary or
// untyped data that has bytes.
const char kTypeError[] = "'GameDir' のデータ型が不正です";
// Sentinel stored in InstallDir before each lookup; finding it afterwards shows the lookup never
// assigned InstallDir.
const char kUntouched[] = "(as before)";

// MakerKeyTest removes the maker's key before each case, so every case sees only the one value
// SetGameDir writes.
class GameDirValue : public MakerKeyTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(GameDirValue, GivesInstallDir)
{
    SetGameDir(HKEY_CURRENT_USER, GetParam().type, GetParam().data);
    InstallDir = kUntouched;
    // An error case that throws skips the first EXPECT, and a case expected to throw that returns
    // fails on it; either way InstallDir is checked below, so a refused type must also leave the
    // sentinel in place.
    try {
        TForm1::ReadInstallDir();
        EXPECT_EQ(GetParam().error, nullptr) << "no error raised";
    } catch (const ERegistryException& e) {
        // ASSERT, so an unexpected exception does not go on to compare its message with a null
        // pointer; the message is printed to show what was raised.
        ASSERT_NE(GetParam().error, nullptr) << e.Message();
        EXPECT_EQ(e.Message(), GetParam().error);
    }
    EXPECT_EQ(InstallDir, GetParam().found);
}

// Four bytes, the size a REG_DWORD value holds.
const std::string kDword = std::string("\x01\x00\x00\x00", 4);

// BinaryWithoutData next to BinaryData shows that a value with no bytes gives an empty folder for
// REG_BINARY as for REG_SZ, while bytes of a refused type raise. EmbeddedNul passes length 19 so
// the wstring keeps the NUL and the text after it; LastCharacterLackingAByte keeps 17 of 20 bytes,
// eight whole characters and half of X, so the result is C:\Games.
INSTANTIATE_TEST_SUITE_P(
    Values, GameDirValue,
    ::testing::Values(
        LookupCase{"EmptyString", "an empty string", REG_SZ, Sz(L""), "", nullptr},
        LookupCase{"FolderWithItsFinalBackslash", "a folder with its final backslash", REG_SZ,
                   Sz(L"C:\\ゲーム\\ミルカナード\\"), "C:\\ゲーム\\ミルカナード\\", nullptr},
        LookupCase{"FolderWithoutAFinalBackslash", "a folder without a final backslash, kept as it is",
                   REG_SZ, Sz(L"C:\\ゲーム\\ミルカナード"), "C:\\ゲーム\\ミルカナード", nullptr},
        LookupCase{"FolderEndingInABackslashByte", "a folder ending in a character whose second byte is 0x5C",
                   REG_SZ, Sz(L"C:\\一覧表"), "C:\\一覧表", nullptr},
        LookupCase{"EnvironmentReference", "an environment reference, not expanded", REG_EXPAND_SZ,
                   Sz(L"%ProgramFiles%\\KESTRAVO\\ミルカナード\\"),
                   "%ProgramFiles%\\KESTRAVO\\ミルカナード\\", nullptr},
        LookupCase{"SingleSpace", "a single space", REG_SZ, Sz(L" "), " ", nullptr},
        LookupCase{"EmbeddedNul", "text cut at an embedded NUL", REG_SZ,
                   Sz(std::wstring(L"C:\\Games\\\0D:\\Other\\", 19)), "C:\\Games\\", nullptr},
        LookupCase{"WithoutItsNul", "text stored without its NUL", REG_SZ, Sz(L"C:\\Games\\").substr(0, 18),
                   "C:\\Games\\", nullptr},
        LookupCase{"LastCharacterLackingAByte", "text whose last character lacks a byte", REG_SZ,
                   Sz(L"C:\\GamesX").substr(0, 17), "C:\\Games", nullptr},
        LookupCase{"StringWithoutData", "a string value without data", REG_SZ, "", "", nullptr},
        LookupCase{"BinaryWithoutData", "a binary value without data", REG_BINARY, "", "", nullptr},
        LookupCase{"Number", "a number", REG_DWORD, kDword, kUntouched, kTypeError},
        LookupCase{"SeveralStrings", "several strings", REG_MULTI_SZ, Sz(std::wstring(L"C:\\Games\\\0", 10)),
                   kUntouched, kTypeError},
        LookupCase{"BinaryData", "binary data", REG_BINARY, "C:\\", kUntouched, kTypeError},
        LookupCase{"DataOfNoType", "data of no type", REG_NONE, "C:\\", kUntouched, kTypeError}),
    CaseName());

using InstallLookup = MakerKeyTest;

TEST_F(InstallLookup, WithoutAnyKeyCreatesTheEmptyMakerKeyAndFindsNothing)
{
    InstallDir = kUntouched;
    TForm1::ReadInstallDir();
    EXPECT_EQ(InstallDir, "");

    // The lookup leaves the maker's key behind, with no subkeys or values, and does not create the
    // title key.
    UniqueHKey maker;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, KEY_READ, maker.put()), ERROR_SUCCESS);
    // Started at 1 so that a call that left them unwritten could not pass as zero.
    DWORD subkeys = 1;
    DWORD values = 1;
    ASSERT_EQ(RegQueryInfoKeyW(maker.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, TitleKey()));
}

TEST_F(InstallLookup, NeverConsultsAValueUnderLocalMachine)
{
    // Remembered so that cleanup deletes only the title key from an existing maker key, or the
    // whole maker key this test created.
    const bool makerWasThere = KeyExists(HKEY_LOCAL_MACHINE, kMakerKey);
    SetGameDir(HKEY_LOCAL_MACHINE, REG_SZ, Sz(L"C:\\Games\\"));
    InstallDir = kUntouched;
    TForm1::ReadInstallDir();
    // Cleanup runs before the expectation so a failure still leaves HKEY_LOCAL_MACHINE as found;
    // its result is not checked.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, makerWasThere ? TitleKey().c_str() : kMakerKey);
    EXPECT_EQ(InstallDir, "");
}

// Sets a key's DACL from its SDDL text.
LONG SetDacl(const std::wstring& path, const wchar_t* sddl)
{
    // Returns the conversion's error code when the SDDL text does not parse; once it parses, the
    // descriptor is freed with LocalFree whether the open or the set fails or both succeed.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return LONG(GetLastError());
    UniqueHKey key;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, key.put());
    if (result == ERROR_SUCCESS) result = RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return result;
}

// Its effect is checked in each test that applies it: an open or create with KEY_ALL_ACCESS must
// fail with ERROR_ACCESS_DENIED while ReadInstallDir still reads.
const wchar_t kReadOnly[] = L"D:P(A;;KR;;;WD)";
const wchar_t kFullAccess[] = L"D:P(A;;KA;;;WD)";

// Puts the full-access DACL back on the maker's key and the title's, so that
// they can be deleted afterwards. The owner may always change the DACL.
struct DaclRestorer {
    // Runs when the test body ends, before TearDown's PutMakerKeyBack deletes the maker's tree;
    // results are ignored, as when the title key was never created.
    ~DaclRestorer()
    {
        SetDacl(TitleKey(), kFullAccess);
        SetDacl(kMakerKey, kFullAccess);
    }
};

TEST_F(InstallLookup, FindsTheFolderInASubkeyThePlayerMayOnlyRead)
{
    SetGameDir(HKEY_CURRENT_USER, REG_SZ, Sz(L"C:\\ゲーム\\ミルカナード\\"));
    // Declared before the DACL change so that an ASSERT failing after it still restores full
    // access.
    const DaclRestorer restorer;
    ASSERT_EQ(SetDacl(TitleKey(), kReadOnly), ERROR_SUCCESS);
    // The restriction holds (Wine enforces key security as Windows does): full
    // access is refused, reading is allowed.
    UniqueHKey probe;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TitleKey().c_str(), 0, KEY_ALL_ACCESS, probe.put()),
              ERROR_ACCESS_DENIED);

    InstallDir = kUntouched;
    TForm1::ReadInstallDir();
    EXPECT_EQ(InstallDir, "C:\\ゲーム\\ミルカナード\\");
}

// The maker's key itself may only be read; the title's key below it has the same
// rights, or full access.
struct MakerKeyCase {
    const char* name;
    const wchar_t* titleDacl;
};

void PrintTo(const MakerKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadOnlyMakerKey : public MakerKeyTest, public ::testing::WithParamInterface<MakerKeyCase> {};

TEST_P(ReadOnlyMakerKey, StillLeadsToTheFolder)
{
    SetGameDir(HKEY_CURRENT_USER, REG_SZ, Sz(L"C:\\ゲーム\\ミルカナード\\"));
    const DaclRestorer restorer;
    ASSERT_EQ(SetDacl(TitleKey(), GetParam().titleDacl), ERROR_SUCCESS);
    ASSERT_EQ(SetDacl(kMakerKey, kReadOnly), ERROR_SUCCESS);
    // Neither opening nor creating the maker's key with full access is allowed.
    UniqueHKey probe;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, KEY_ALL_ACCESS, probe.put()),
              ERROR_ACCESS_DENIED);
    // Creating an existing key with full access is refused as well, so reaching the folder shows
    // the lookup needs neither a full-access open nor a create of the maker's key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, probe.put(), nullptr),
              ERROR_ACCESS_DENIED);

    InstallDir = kUntouched;
    TForm1::ReadInstallDir();
    EXPECT_EQ(InstallDir, "C:\\ゲーム\\ミルカナード\\");
}

// Both cases make the maker's key read-only; they differ only in the title key's DACL.
INSTANTIATE_TEST_SUITE_P(TitleKeys, ReadOnlyMakerKey,
                         ::testing::Values(MakerKeyCase{"TitleReadOnlyToo", kReadOnly},
                                           MakerKeyCase{"TitleWithFullAccess", kFullAccess}),
                         CaseName());

TEST_F(InstallLookup, ReadOnlyMakerKeyWithoutTheTitleFindsNothingAndRaisesNothing)
{
    UniqueHKey maker;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, maker.put(), nullptr),
              ERROR_SUCCESS);
    // Closes the full-access handle before the key is restricted; the maker's key is left empty,
    // with no title key.
    maker.reset();
    const DaclRestorer restorer;
    ASSERT_EQ(SetDacl(kMakerKey, kReadOnly), ERROR_SUCCESS);

    InstallDir = kUntouched;
    TForm1::ReadInstallDir();
    EXPECT_EQ(InstallDir, "");
    // The read-only maker's key survives and no title key is made, and no ERegistryException
    // escapes, since the test does not catch one.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kMakerKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, TitleKey()));
}

}  // namespace
