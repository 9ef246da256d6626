// The main of every GoogleTest program here, in the place of GoogleTest's own.
// GoogleTest reports success when its filter selects no test, so a CTest entry
// whose --gtest_filter names a test that was since renamed or removed would pass
// having run nothing. Here that run fails, and so does one in which any single
// pattern of the filter selects no test: the patterns that still match would
// otherwise hide the one that lost its test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// GoogleTest's wildcards: '?' stands for any one character, '*' for any run of them.
bool Matches(const char* pattern, const char* name)
{
    const char* star = nullptr;  // the last '*' seen, and where in name it stands so far
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// The patterns of a filter that select tests: those before its first '-'. An
// empty list, as with no filter at all, selects every test.
std::vector<std::string> SelectingPatterns(const std::string& filter)
{
    std::vector<std::string> patterns;
    const std::string selecting = filter.substr(0, filter.find('-'));
    for (std::size_t start = 0; start <= selecting.size();) {
        std::size_t end = selecting.find(':', start);
        if (end == std::string::npos) end = selecting.size();
        if (end > start) patterns.push_back(selecting.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

bool SomeTestMatches(const std::string& pattern)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
            if (Matches(pattern.c_str(), name.c_str())) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests)) return result;

    std::fflush(stdout);
    for (const std::string& pattern : SelectingPatterns(GTEST_FLAG_GET(filter))) {
        if (!SomeTestMatches(pattern)) {
            std::fprintf(stderr, "%s: the filter's pattern %s selects no test (renamed or removed?)\n",
                         argv[0], pattern.c_str());
            result = 1;
        }
    }
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "%s: no test ran\n", argv[0]);
        result = 1;
    }
    return result;
}
