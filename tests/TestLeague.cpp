#include <gtest/gtest.h>

// Filled in with the competition.
TEST(League, Placeholder) {}
