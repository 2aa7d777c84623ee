#include "common/TestSupport.h"

#include "common/QStringPrinter.h"
#include "platform/files/Cp932.h"
#include "platform/forms/Grid.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace testing_support {

ScriptedMessages::ScriptedMessages() {
    // Every box is recorded first. Scripted answers are used in order, one per box of any kind;
    // once they run out, an OK box answers OK and any other box fails the test.
    platform::SetMsgBoxResponder([this](const platform::MsgBoxCall& call) {
        shown_.push_back(call);
        if (!answers_.empty()) {
            const platform::MsgBoxResult answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        if (call.buttons == platform::MsgBoxButtons::Ok) return platform::MsgBoxResult::Ok;
        ADD_FAILURE() << "unexpected question: " << call.text.toStdString();
        return platform::MsgBoxResult::No;
    });
}

ScriptedMessages::~ScriptedMessages() {
    // The responder captures this object, so it is removed before the object goes and no later box
    // can call into it.
    platform::SetMsgBoxResponder(nullptr);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were not used";
}

// dir_ is built before previous_, and the destructor's body restores the old folder before dir_ is
// destroyed, so the process never stands in a folder that is being removed.
TempWorkDir::TempWorkDir() : previous_(QDir::currentPath()) {
    EXPECT_TRUE(dir_.isValid());
    QDir::setCurrent(dir_.path());
}

TempWorkDir::~TempWorkDir() { QDir::setCurrent(previous_); }

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure the fatal assertion returns from this function only, and nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray Cp932(const QString& text) {
    const auto bytes = platform::cp932::Encode(text);
    EXPECT_TRUE(bytes.has_value()) << text.toStdString();
    // Text that cannot be encoded fails the test and gives empty bytes.
    return bytes.value_or(QByteArray());
}

void ExpectGridFitsItsFont(const platform::forms::Grid& grid) {
    const QTableView* view = grid.View();
    const QFont font = view->font();
    EXPECT_EQ(view->horizontalHeader()->font(), font);
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("gjpqy漢字"));
    for (int height : {view->rowHeight(0), view->horizontalHeader()->height()}) {
        // The line box is centred in the cell above its one-pixel grid line;
        // the ink keeps a pixel clear of both lines.
        const int baseline = (height - 1 - metrics.height()) / 2 + metrics.ascent();
        // Say the height is 20 and the font is 15 high with ascent 12: (20 − 1 − 15) / 2 + 12 puts
        // the baseline at 14. Ink from 11 above to 3 below it then spans rows 3 to 17, within 1
        // and 20 − 3 = 17.
        EXPECT_GE(baseline + ink.top(), 1) << "row height " << height;
        EXPECT_LE(baseline + ink.bottom(), height - 3) << "row height " << height;
    }
}

}  // namespace testing_support

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"';
    // Works on UTF-8 bytes. Bytes of non-ASCII characters are 0x80 or more, so they pass through
    // unchanged and multibyte text stays readable.
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"': *out << "\\\""; break;
        case '\\': *out << "\\\\"; break;
        case '\n': *out << "\\n"; break;
        case '\r': *out << "\\r"; break;
        case '\t': *out << "\\t"; break;
        default:
            // For example, byte 0x01 is written as \001.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                // Three octal digits: no letter after it can extend the escape.
                *out << '\\' << char('0' + (c >> 6)) << char('0' + ((c >> 3) & 7)) << char('0' + (c & 7));
            } else {
                *out << c;
            }
        }
    }
    *out << '"';
}
