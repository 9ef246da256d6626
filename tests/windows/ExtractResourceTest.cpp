// Extraction: a payload resource becomes a file, and the file it replaces is
// never lost on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CaseName.h"
#include "FileStreams.h"
#include "PayloadDecoder.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "Text.h"
#include "Unit1.h"

namespace {

using Names = std::vector<std::string>;

std::string CannotCreate(const std::string& path)
{
    return "ファイル " + path + " を作成できません";
}

struct PayloadCase {
    const char* name;
    const char* resource;
};

class ExtractResourceWrites : public InstallFolderTest, public ::testing::WithParamInterface<PayloadCase> {};

// ExtractResource returns true whenever it returns: what it wrote is the answer.
TEST_P(ExtractResourceWrites, ExactlyTheBytesThePayloadWasPackedFromIntoANewFile)
{
    TForm1::ExtractResource(GetParam().resource, PathOf("new.bin"));
    ASSERT_TRUE(Exists(PathOf("new.bin")));
    EXPECT_EQ(ReadBytes(PathOf("new.bin")), PackedFrom(GetParam().resource));
    EXPECT_EQ(Entries(Folder()), Names{"new.bin"});
}

// The program's own two payloads and the tests' sample, which decodes in more
// than one block.
INSTANTIATE_TEST_SUITE_P(EveryPayload, ExtractResourceWrites,
                         ::testing::Values(PayloadCase{"GameData", "SCR2"}, PayloadCase{"Readme", "TXT"},
                                           PayloadCase{"SampleOfSeveralBlocks", "SAMPLE"}),
                         CaseName());

using ExtractResource = InstallFolderTest;

TEST_F(ExtractResource, MissingResourceRaisesEResNotFoundNamingItAndTouchesNoFile)
{
    WriteBytes(PathOf("readme.txt"), "old readme");
    for (const char* target : {"readme.txt", "md_scr2.med"}) {
        try {
            TForm1::ExtractResource("NOSUCH", PathOf(target));
            ADD_FAILURE() << "no error for a missing resource";
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.Message(), "NOSUCH リソースが見つかりません");
        }
    }
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), "old readme");
    EXPECT_EQ(Entries(Folder()), Names{"readme.txt"});
}

TEST_F(ExtractResource, MissingFolderRaisesEFCreateErrorWithTheFullPath)
{
    const std::string target = PathOf("無い\\md_scr2.med");
    try {
        TForm1::ExtractResource("SCR2", target);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), CannotCreate(target));
    }
    EXPECT_EQ(Entries(Folder()), Names{});
}

struct SizeCase {
    const char* name;
    std::size_t size;
};

class ExistingTarget : public InstallFolderTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ExistingTarget, IsReplacedWhateverItsOldSize)
{
    WriteBytes(PathOf("md_scr2.med"), std::string(GetParam().size, 'x'));
    TForm1::ExtractResource("SAMPLE", PathOf("md_scr2.med"));
    EXPECT_EQ(ReadBytes(PathOf("md_scr2.med")), PackedFrom("SAMPLE"));
    EXPECT_EQ(Entries(Folder()), Names{"md_scr2.med"});
}

// Empty, shorter than the new file, as long as it (1 + 4096 × 600 + 5 bytes) and longer.
INSTANTIATE_TEST_SUITE_P(OldSizes, ExistingTarget,
                         ::testing::Values(SizeCase{"Empty", 0}, SizeCase{"OneByte", 1},
                                           SizeCase{"FourKilobytes", 4096},
                                           SizeCase{"AsLongAsTheNewFile", 2457606},
                                           SizeCase{"ThreeMegabytes", 3 * 1024 * 1024}),
                         CaseName());

struct AttributeCase {
    const char* name;
    DWORD attributes;
};

class HiddenOrSystemTarget : public InstallFolderTest, public ::testing::WithParamInterface<AttributeCase> {};

// Wine keeps hidden and system only where the file system stores its extra
// attributes; where it does not, there is nothing to show, and the test says so.
TEST_P(HiddenOrSystemTarget, BecomesAnOrdinaryFile)
{
    WriteBytes(PathOf("readme.txt"), "old readme");
    ASSERT_TRUE(SetFileAttributesW(ToWide(PathOf("readme.txt")).c_str(), GetParam().attributes));
    if ((Attributes(PathOf("readme.txt")) & GetParam().attributes) != GetParam().attributes)
        GTEST_SKIP() << "this file system keeps no hidden or system attribute";
    TForm1::ExtractResource("SAMPLE", PathOf("readme.txt"));
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), PackedFrom("SAMPLE"));
    EXPECT_EQ(Attributes(PathOf("readme.txt")) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
              0u);
}

INSTANTIATE_TEST_SUITE_P(Attributes, HiddenOrSystemTarget,
                         ::testing::Values(AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN},
                                           AttributeCase{"System", FILE_ATTRIBUTE_SYSTEM},
                                           AttributeCase{"HiddenAndSystem",
                                                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}),
                         CaseName());

// Whatever stops a replacement, the old file stays as it was and no temporary
// file is left beside it.
enum class Obstacle { ReadOnlyTarget, TargetHeldOpenWithoutSharing, DamagedPayload, FailingFlush };

// A disk that takes every byte written but cannot make them durable. It notes
// how many bytes the file it was asked to flush held.
std::int64_t bytesAtFlush = -1;

BOOL WINAPI FailingFlush(HANDLE file)
{
    LARGE_INTEGER size{};
    bytesAtFlush = GetFileSizeEx(file, &size) ? size.QuadPart : -1;
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

// Puts the failing flush in the file streams' place while it lives.
class TFailingDisk {
public:
    TFailingDisk() : previous_(FlushFile) { FlushFile = &FailingFlush; }
    TFailingDisk(const TFailingDisk&) = delete;
    TFailingDisk& operator=(const TFailingDisk&) = delete;
    ~TFailingDisk() { FlushFile = previous_; }

private:
    BOOL(WINAPI* previous_)(HANDLE);
};

struct FailureCase {
    const char* name;
    Obstacle obstacle;
    const char* resource;
    const std::type_info* error;
};

class FailedReplacement : public InstallFolderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedReplacement, LeavesTheOldFileIntactAndNoTemporaryFile)
{
    const std::string target = PathOf("md_scr2.med");
    const std::wstring wideTarget = ToWide(target);
    WriteBytes(target, "old game data");
    UniqueFile heldOpen;
    std::optional<TFailingDisk> failingDisk;
    std::string expected = CannotCreate(target);
    switch (GetParam().obstacle) {
        case Obstacle::ReadOnlyTarget:
            ASSERT_TRUE(SetFileAttributesW(wideTarget.c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Obstacle::TargetHeldOpenWithoutSharing:
            heldOpen.reset(CreateFileW(wideTarget.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(heldOpen);
            break;
        case Obstacle::DamagedPayload:
            expected = EPayloadError().Message();
            break;
        case Obstacle::FailingFlush:
            failingDisk.emplace();
            bytesAtFlush = -1;
            expected = "ストリームへの書き込みエラー";
            break;
    }

    try {
        TForm1::ExtractResource(GetParam().resource, target);
        ADD_FAILURE() << "the replacement reported success";
    } catch (const Exception& e) {
        EXPECT_EQ(typeid(e), *GetParam().error);
        EXPECT_EQ(e.Message(), expected);
    }

    heldOpen.reset();
    if (GetParam().obstacle == Obstacle::FailingFlush) {
        // The flush came once every byte of the new file had been written.
        EXPECT_EQ(bytesAtFlush, std::int64_t(PackedFrom(GetParam().resource).size()));
    }
    if (GetParam().obstacle == Obstacle::ReadOnlyTarget) {
        EXPECT_TRUE(Attributes(target) & FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(wideTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(ReadBytes(target), "old game data");
    EXPECT_EQ(Entries(Folder()), Names{"md_scr2.med"});
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, FailedReplacement,
    ::testing::Values(FailureCase{"ReadOnlyTarget", Obstacle::ReadOnlyTarget, "SCR2", &typeid(EFCreateError)},
                      FailureCase{"TargetHeldOpenWithoutSharing", Obstacle::TargetHeldOpenWithoutSharing,
                                  "SCR2", &typeid(EFCreateError)},
                      // Fails after the decoder has written its first block.
                      FailureCase{"DamagedPayload", Obstacle::DamagedPayload, "BAD", &typeid(EPayloadError)},
                      FailureCase{"FailingFlush", Obstacle::FailingFlush, "SCR2", &typeid(EWriteError)}),
    CaseName());

TEST(DeleteFile, ReportsAFileThatIsNotThereWithoutRaising)
{
    EXPECT_FALSE(DeleteFile("C:\\rqx-no-such-folder\\md_scr2.mbl"));
}

}  // namespace
