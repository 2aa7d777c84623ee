#include "wordtrainer/UserFiles.h"

#include <gtest/gtest.h>

using tolvik::userfiles::FieldNumber;

TEST(UserFiles, FieldNumbersRoundHalfToEvenWithinSixteenBits) {
    struct Case {
        QString text;
        std::optional<int16_t> number;
    };
    const Case cases[] = {
        {"5", 5},        {"2.5", 2},       {"3.5", 4},         {"-2.5", -2},     {" 1 2", 12},
        {"7x", 7},       {"abc", 0},       {"", 0},            {"-", 0},         {"1e5", 1},
        {"0.4999", 0},   {"32767", 32767}, {"-32768", -32768}, {"40000", std::nullopt},
        {"32767.5", std::nullopt},         {"-32768.5", -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldNumber(c.text), c.number) << c.text.toStdString();
}

TEST(UserFiles, SettingsLineQuotesEveryValue) {
    EXPECT_EQ(tolvik::userfiles::SettingsLine({1, 0, -1}), R"("1","0","-1")");
}
