/*
 * Checks that decimalComma writes one decimal after a comma: 4.25 becomes 4,2.
 */
#include "app/number_text.h"

#include <gtest/gtest.h>

TEST(NumberText, Placeholder) { EXPECT_EQ(kw::decimalComma(4.25), "4,2"); }
