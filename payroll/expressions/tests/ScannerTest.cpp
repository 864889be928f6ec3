#include "kelExpressionScanner.h"

#include <gtest/gtest.h>

TEST(ExpressionScanner, Placeholder)
{
    EXPECT_EQ(TokenName(36), "end of string");
}
