// The one way a table of cases is named in every suite here: each case carries a
// name in words, and
//
//   INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Values(...), CaseName());
//
// makes it the last part of the test's name, Prefix/Suite.Test/Name. Without it
// GoogleTest numbers the cases, and CTest's discovery adds what it can print of
// the case's value, for a struct a dump of its bytes, pointers included, which
// differs from build to build; the CMake files also ask for NO_PRETTY_VALUES.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};
