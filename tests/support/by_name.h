// Names parameterised test cases after their `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pm::test {

struct ByName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace pm::test
