TEST(CorePlaceholder, Nothing) {}
