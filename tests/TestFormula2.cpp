#include <gtest/gtest.h>

// Filled in with the competition.
TEST(Formula2, Placeholder) {}
