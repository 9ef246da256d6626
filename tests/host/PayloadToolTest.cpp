// Runs the payload tool itself, as a maker would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "CaseName.h"
#include "PayloadEncoder.h"
#include "PayloadTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for each test, removed afterwards, and a way to run the tool in it.
class PayloadTool : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("payload-tool-test-" + std::to_string(seed()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Put(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Get(const std::string& name) const { return ReadFile(Path(name)); }
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
        return names;
    }

    // Runs "payload ARGS" and returns its exit status; its output and errors land in
    // the files stdout and stderr beside the test's own files. A shell command given
    // as feed comes first, with its output piped into the tool.
    int Run(const std::string& args, const std::string& feed = "") const
    {
        const std::string command = std::string("cd '") + dir_.string() + "' && " +
                                    (feed.empty() ? "" : feed + " | ") + "'" + PAYLOAD_TOOL + "' " + args +
                                    " >stdout 2>stderr";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output(const std::string& name) const { return ToString(Get(name)); }

private:
    fs::path dir_;
};

TEST_F(PayloadTool, PackThenUnpackRestoresTheFile)
{
    Bytes data;
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<unsigned char>(i * i % 251));
    Put("data.bin", data);
    ASSERT_EQ(Run("pack data.bin data.payload"), 0) << Output("stderr");
    EXPECT_TRUE(Get("data.payload") == PackPayload(data));
    ASSERT_EQ(Run("unpack data.payload data.out"), 0) << Output("stderr");
    EXPECT_TRUE(Get("data.out") == data);
    EXPECT_EQ(Files(), (std::set<std::string>{"data.bin", "data.payload", "data.out", "stdout", "stderr"}));
}

TEST_F(PayloadTool, PackFastWritesTheFastPackersPayload)
{
    Bytes data;
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<unsigned char>(i * i % 251));
    Put("data.bin", data);
    ASSERT_EQ(Run("pack --fast data.bin data.payload"), 0) << Output("stderr");
    EXPECT_TRUE(Get("data.payload") == PackPayload(data, PackMode::Fast));
    ASSERT_EQ(Run("unpack data.payload data.out"), 0) << Output("stderr");
    EXPECT_TRUE(Get("data.out") == data);
}

TEST_F(PayloadTool, InfoPrintsTheHeaderFields)
{
    Put("abc.payload", Payload(9, {0x10, 0x61, 0x62, 0x63, 0x80, 0x23}));
    ASSERT_EQ(Run("info abc.payload"), 0) << Output("stderr");
    const std::string out = Output("stdout");
    EXPECT_NE(out.find("signature     RQ (52 51)"), std::string::npos) << out;
    EXPECT_NE(out.find("byte 2, 3     01 00"), std::string::npos) << out;
    EXPECT_NE(out.find("packed size   6\n"), std::string::npos) << out;
    EXPECT_NE(out.find("unpacked size 9\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reserved      0\n"), std::string::npos) << out;
}

TEST_F(PayloadTool, WrongUsageExitsWithTwo)
{
    EXPECT_EQ(Run("unpack only-one-name"), 2);
    EXPECT_EQ(Run("squash a b"), 2);
    EXPECT_EQ(Run("pack --fast only-one-name"), 2);
    EXPECT_EQ(Run("pack --best a b"), 2);
}

// Far matches that repeat one byte up to more than 2 MiB, so that the decoder has
// flushed a block to the output before it meets the damage behind them.
Bytes DamagedAfterAFlush()
{
    TokenStream tokens;
    tokens.Literal('a').Repeat('a', 0x200000).Coded({0xC0, 0x00, 0xFF});
    return Payload(0x200001 + 1, tokens.Build());
}

struct BadFile {
    const char* name;
    Bytes payload;
    const char* message;
};

class PayloadToolOnABadFile : public PayloadTool, public testing::WithParamInterface<BadFile> {};

TEST_P(PayloadToolOnABadFile, UnpackExitsWithOneAndLeavesNoFileBehind)
{
    const BadFile& c = GetParam();
    Put("bad.payload", c.payload);
    EXPECT_EQ(Run("unpack bad.payload out.bin"), 1);
    EXPECT_NE(Output("stderr").find(c.message), std::string::npos) << Output("stderr");
    EXPECT_EQ(Files(), (std::set<std::string>{"bad.payload", "stdout", "stderr"}));
}

TEST_P(PayloadToolOnABadFile, UnpackKeepsAnOlderOutputAsItWas)
{
    Put("bad.payload", GetParam().payload);
    Put("out.bin", ToBytes("older"));
    EXPECT_EQ(Run("unpack bad.payload out.bin"), 1);
    EXPECT_EQ(Output("out.bin"), "older");
    EXPECT_EQ(Files(), (std::set<std::string>{"bad.payload", "out.bin", "stdout", "stderr"}));
}

INSTANTIATE_TEST_SUITE_P(
    PayloadTool, PayloadToolOnABadFile,
    testing::Values(BadFile{"ShorterThanAHeader", Bytes(10, 0), "ストリームからの読み込みエラー"},
                    BadFile{"PackedSizeBeyondTheFile",
                            WithHeader(Header(100, 9), {0x10, 'a', 'b', 'c', 0x80, 0x23}),
                            "ストリームからの読み込みエラー"},
                    BadFile{"MatchBeforeTheFirstByte", Payload(9, {0x10, 'a', 'b', 'c', 0x80, 0x33}),
                            "アップデートデータが壊れています"},
                    BadFile{"StreamCutShort", Payload(20, {0x10, 'a', 'b', 'c', 0x80, 0x23}),
                            "アップデートデータが壊れています"},
                    BadFile{"DamageAfterAFlush", DamagedAfterAFlush(), "アップデートデータが壊れています"}),
    CaseName());

TEST_F(PayloadTool, UnpackOfAMissingFileExitsWithOne)
{
    EXPECT_EQ(Run("unpack missing.payload out.bin"), 1);
    EXPECT_NE(Output("stderr").find("missing.payload"), std::string::npos);
    EXPECT_EQ(Files(), (std::set<std::string>{"stdout", "stderr"}));
}

// ---- Files that are not regular, and the file each error names ----

// Bytes that pack well, a payload of them, a damaged payload and a folder, for
// commands that read and write them in every way.
class PayloadToolFiles : public PayloadTool {
protected:
    void SetUp() override
    {
        PayloadTool::SetUp();
        for (int i = 0; i < 20000; ++i) data_.push_back(static_cast<unsigned char>(i * i % 251));
        Put("data.bin", data_);
        Put("good.payload", PackPayload(data_));
        Put("bad.payload", Payload(9, {0x10, 'a', 'b', 'c', 0x80, 0x33}));
        Put("short.payload", Bytes(10, 0));
        fs::create_directory(Path("folder"));
        for (const std::string& name : Files()) before_.insert(name);
    }

    // The files there were before the command, and the tool's stdout and stderr.
    std::set<std::string> Unchanged() const
    {
        std::set<std::string> names = before_;
        names.insert({"stdout", "stderr"});
        return names;
    }

    // A character device node: a new node for the given device in the test's folder
    // where this process may make one, so that a tool that replaced its output by
    // rename could harm only that node; else the system's own at fallback.
    std::string DeviceNode(const std::string& name, unsigned minor, const std::string& fallback)
    {
        if (mknod(Path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
            before_.insert(name);
            return Path(name);
        }
        return fallback;
    }

    static bool IsCharacterDevice(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    }

    Bytes data_;
    std::set<std::string> before_;
};

struct MessageCase {
    const char* name;
    const char* args;
    const char* message;  // the whole "payload COMMAND: FILE: REASON"
};

class PayloadToolError : public PayloadToolFiles, public testing::WithParamInterface<MessageCase> {};

TEST_P(PayloadToolError, NamesTheFileItConcerns)
{
    EXPECT_EQ(Run(GetParam().args), 1);
    EXPECT_EQ(Output("stderr"), std::string(GetParam().message) + "\n");
    EXPECT_EQ(Files(), Unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    PayloadTool, PayloadToolError,
    testing::Values(MessageCase{"MissingInput", "unpack missing.payload out.bin",
                                "payload unpack: missing.payload: No such file or directory"},
                    MessageCase{"MissingInputAfterAnOption", "pack --fast missing.bin out.payload",
                                "payload pack: missing.bin: No such file or directory"},
                    MessageCase{"DamagedPayload", "unpack bad.payload out.bin",
                                "payload unpack: bad.payload: アップデートデータが壊れています"},
                    MessageCase{"ShortPayloadOnStandardInput", "unpack - out.bin <short.payload",
                                "payload unpack: stdin: ストリームからの読み込みエラー"},
                    MessageCase{"InfoOnAShortFile", "info short.payload",
                                "payload info: short.payload: shorter than a payload header"},
                    MessageCase{"OutputInAMissingFolder", "unpack good.payload missing/out.bin",
                                "payload unpack: missing/out.bin: No such file or directory"},
                    MessageCase{"OutputIsAFolder", "pack data.bin folder",
                                "payload pack: folder: Is a directory"}),
    CaseName());

// A header that promises more than a pipe brings is found before anything is
// allocated for it, as it is for a regular file.
TEST_F(PayloadToolFiles, UnpackFromAPipeRejectsAHeaderThatPromisesTooMuch)
{
    Put("lying.payload", WithHeader(Header(0x7FFFFFF0, 9), {0x10, 'a', 'b', 'c', 0x80, 0x23}));
    EXPECT_EQ(Run("unpack - out.bin", "cat lying.payload"), 1);
    EXPECT_EQ(Output("stderr"), "payload unpack: stdin: ストリームからの読み込みエラー\n");
}

struct DeviceCase {
    const char* name;
    const char* args;  // the device's path follows
};

class PayloadToolOnAFullDevice : public PayloadToolFiles, public testing::WithParamInterface<DeviceCase> {};

// Writing to a full device fails: with the device's name, and the device stays.
TEST_P(PayloadToolOnAFullDevice, FailsNamingTheDeviceAndLeavesItADevice)
{
    const std::string full = DeviceNode("full", 7, "/dev/full");
    EXPECT_EQ(Run(GetParam().args + (" " + full)), 1);
    EXPECT_NE(Output("stderr").find(": " + full + ": No space left on device\n"), std::string::npos)
        << Output("stderr");
    EXPECT_TRUE(IsCharacterDevice(full));
    EXPECT_EQ(Files(), Unchanged());
}

INSTANTIATE_TEST_SUITE_P(PayloadTool, PayloadToolOnAFullDevice,
                         testing::Values(DeviceCase{"Unpack", "unpack good.payload"},
                                         DeviceCase{"Pack", "pack --fast data.bin"}),
                         CaseName());

TEST_F(PayloadToolFiles, UnpackToANullDeviceSucceedsAndLeavesItADevice)
{
    const std::string null = DeviceNode("null", 3, "/dev/null");
    EXPECT_EQ(Run("unpack good.payload " + null), 0) << Output("stderr");
    EXPECT_TRUE(IsCharacterDevice(null));
    EXPECT_EQ(Files(), Unchanged());
}

TEST_F(PayloadToolFiles, UnpackWritesThroughANamedPipe)
{
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // The reading end, open before the tool opens the other; the data fits the pipe.
    const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Run("unpack good.payload pipe"), 0) << Output("stderr");
    Bytes got(data_.size() + 1);
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_EQ(n, ssize_t(data_.size()));
    got.resize(std::size_t(n));
    EXPECT_TRUE(got == data_);
    struct stat st;
    EXPECT_TRUE(stat(Path("pipe").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_EQ(Files(), (std::set<std::string>{"data.bin", "good.payload", "bad.payload", "short.payload",
                                              "folder", "pipe", "stdout", "stderr"}));
}

// A link to a regular file: the file it leads to is replaced, and the link stays.
TEST_F(PayloadToolFiles, UnpackThroughASymbolicLinkReplacesTheFileItLeadsTo)
{
    Put("target.bin", ToBytes("older"));
    fs::create_symlink("target.bin", Path("link.bin"));
    EXPECT_EQ(Run("unpack good.payload link.bin"), 0) << Output("stderr");
    EXPECT_TRUE(fs::is_symlink(Path("link.bin")));
    EXPECT_TRUE(Get("target.bin") == data_);
}

struct StandardCase {
    const char* name;
    const char* feed;  // piped into the tool, if anything
    const char* args;
    const char* output;  // the file that receives the result
    bool payload;        // the result is a payload of the data, not the data itself
};

class PayloadToolStandardStreams : public PayloadToolFiles,
                                   public testing::WithParamInterface<StandardCase> {};

TEST_P(PayloadToolStandardStreams, ReadAndWriteTheDashAsStdinAndStdout)
{
    const StandardCase& c = GetParam();
    ASSERT_EQ(Run(c.args, c.feed), 0) << Output("stderr");
    const Bytes out = Get(c.output);
    EXPECT_TRUE((c.payload ? Decode(out) : out) == data_);
    std::set<std::string> expected = Unchanged();
    expected.insert(c.output);
    EXPECT_EQ(Files(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    PayloadTool, PayloadToolStandardStreams,
    testing::Values(
        StandardCase{"UnpackFromARedirectedFile", "", "unpack - out.bin <good.payload", "out.bin", false},
        StandardCase{"UnpackFromAPipe", "cat good.payload", "unpack - out.bin", "out.bin", false},
        StandardCase{"UnpackToStdout", "", "unpack good.payload -", "stdout", false},
        StandardCase{"UnpackFromAPipeToStdout", "cat good.payload", "unpack - -", "stdout", false},
        StandardCase{"PackFromAPipe", "cat data.bin", "pack - data.payload", "data.payload", true},
        StandardCase{"PackFastToStdout", "", "pack --fast data.bin -", "stdout", true}),
    CaseName());

TEST_F(PayloadToolFiles, InfoReadsStdin)
{
    ASSERT_EQ(Run("info -", "cat good.payload"), 0) << Output("stderr");
    EXPECT_NE(Output("stdout").find("unpacked size 20000\n"), std::string::npos) << Output("stdout");
}

}  // namespace
