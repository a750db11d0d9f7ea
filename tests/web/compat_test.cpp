// The web build's stand-in for floating-point std::from_chars must read every
// number text exactly as the real one does: where it stops, what it reports
// and whether it leaves the value alone. Here both run side by side.
#include "platform/compat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

struct Case {
  const char* label;
  const char* text;
};

class ParseDouble : public ::testing::TestWithParam<Case> {};

TEST_P(ParseDouble, AgreesWithTheStandardLibrary) {
  std::string s = GetParam().text;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  double want = -7.25, got = -7.25;  // a sentinel: an error must leave it as it was
  auto w = std::from_chars(b, e, want);
  auto g = pz::compat::parseDouble(b, e, got);
  EXPECT_EQ(static_cast<int>(g.ec), static_cast<int>(w.ec)) << s;
  EXPECT_EQ(g.ptr - b, w.ptr - b) << s;
  if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << s;
  else EXPECT_EQ(got, want) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDouble,
    ::testing::Values(Case{"whole", "60"}, Case{"fraction", "0.25"}, Case{"negative", "-1.5"},
                      Case{"leading_point", ".5"}, Case{"trailing_point", "3."}, Case{"exponent", "1e3"},
                      Case{"negative_exponent", "2.5E-2"}, Case{"exponent_without_digits", "1e"},
                      Case{"trailing_text", "12abc"}, Case{"second_point", "1.2.3"}, Case{"plus_sign", "+1"},
                      Case{"leading_blank", " 1"}, Case{"trailing_blank", "1 "}, Case{"empty", ""},
                      Case{"minus_alone", "-"}, Case{"point_alone", "."}, Case{"hex_prefix", "0x10"},
                      Case{"negative_hex_prefix", "-0X1p3"}, Case{"infinity", "inf"},
                      Case{"long_infinity", "-Infinity"}, Case{"nan", "nan"}, Case{"overflow", "1e400"},
                      Case{"underflow", "1e-400"}, Case{"subnormal", "4e-320"}, Case{"letters", "abc"},
                      Case{"many_digits", "3.14159265358979323846264338327950288"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.label); });

}  // namespace
