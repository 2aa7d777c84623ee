#include "shell/Roster.h"

#include <gtest/gtest.h>

using namespace tolvik::roster;

namespace {

QStringList Ids(const std::vector<Entry>& entries) {
    QStringList ids;
    for (const Entry& e : entries) ids << e.id + "=" + e.name;
    return ids;
}

}  // namespace

TEST(Roster, ReadsPairsAsTheFileGrammarSays) {
    struct Case {
        const char* what;
        QStringList lines;
        QStringList users;
    };
    const Case cases[] = {
        {"first start, unquoted", {"001, わたし", "DataEnd, DataEnd"}, {"001=わたし"}},
        {"quoted", {"\"001\",\"わたし\"", "\"002\",\"山田 太郎\"", "\"DataEnd\",\"DataEnd\""},
         {"001=わたし", "002=山田 太郎"}},
        {"blanks after the comma and inside quotes", {"\"003\",   \"  a b \""}, {"003=  a b "}},
        {"a comma inside quotes", {"\"004\",\"x,y\""}, {"004=x,y"}},
        {"missing end line", {"\"001\",\"a\"", "\"002\",\"b\""}, {"001=a", "002=b"}},
        {"lines after the end line", {"\"001\",\"a\"", "DataEnd,DataEnd", "\"002\",\"b\""}, {"001=a"}},
        {"end line is case-sensitive", {"\"001\",\"a\"", "dataend,x"}, {"001=a", "dataend=x"}},
        {"a pair across lines", {"\"001\"", "\"a\"", "DataEnd"}, {"001=a"}},
        {"odd field count drops the lone field", {"\"001\",\"a\",\"002\""}, {"001=a"}},
        {"blank lines are skipped", {"", "\"001\",\"a\"", "   ", "\"002\",\"b\""}, {"001=a", "002=b"}},
        {"unsafe IDs are skipped",
         {"\"../x\",\"a\"", "\"..\",\"b\"", "\".\",\"c\"", "\"\",\"d\"", "\"a\\b\",\"e\"", "\"a\tb\",\"f\"",
          "\"007\",\"g\""},
         {"007=g"}},
        {"empty file", {}, {}},
        {"only the end line", {"\"DataEnd\",\"DataEnd\""}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ids(ParseRoster(c.lines)), c.users) << c.what;
}

TEST(Roster, WritesQuotedPairsAndTheEndLine) {
    EXPECT_EQ(FormatRoster({{"001", "わたし"}, {"012", "a b"}}),
              QStringList({"\"001\",\"わたし\"", "\"012\",\"a b\"", "\"DataEnd\",\"DataEnd\""}));
    const std::vector<Entry> entries{{"001", "全角　名前"}, {"002", " x "}};
    EXPECT_EQ(Ids(ParseRoster(FormatRoster(entries))), Ids(entries));
}

TEST(Roster, ChoosesTheLowestFreeNumber) {
    struct Case {
        std::vector<QString> ids;
        QString next;
    };
    const Case cases[] = {
        {{}, "001"},
        {{"001", "002", "004"}, "003"},
        {{"002"}, "001"},
        {{"12", "001", "002", "003", "004", "005", "006", "007", "008", "009", "010", "011"}, "013"},
        {{"abc", "001"}, "002"},  // no digits: counts as 0
        {{"7x", "001", "002", "003", "004", "005", "006"}, "008"},
    };
    for (const Case& c : cases) EXPECT_EQ(NextId(c.ids).value_or("none"), c.next);

    std::vector<QString> all;
    for (int n = 1; n <= 999; ++n) all.push_back(QString::number(n));
    EXPECT_FALSE(NextId(all).has_value());
    all.erase(all.begin() + 499);
    EXPECT_EQ(NextId(all).value_or("none"), "500");
}

TEST(Roster, TrimsAndChecksNames) {
    EXPECT_EQ(TrimName("  山田 太郎 "), "山田 太郎");
    EXPECT_EQ(TrimName("\u3000山田\u3000"), "山田");
    struct Case {
        QString name;
        NameProblem problem;
    };
    const Case cases[] = {
        {"", NameProblem::Empty},        {"a,b", NameProblem::Comma},     {"a\"b", NameProblem::Quote},
        {"a,\"b", NameProblem::Comma},   {"한", NameProblem::NotStorable}, {"😀", NameProblem::NotStorable},
        {"Ａ，Ｂ", NameProblem::None},   {"～〜①髙", NameProblem::None},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckName(c.name), c.problem) << c.name.toStdString();
}
