/*
 * Reads the help file, whose sections start at a line beginning with the section mark, the section
 * name and '>', and end at the end mark. Inside a section, topic lines begin with the topic mark,
 * and a topic's text runs to a line beginning with the text-end mark. Each public function opens
 * the file anew and walks it with ScanSection. A RuntimeError from a read becomes a message and a
 * false or empty result.
 */
#include "shell/HelpFile.h"

#include "platform/Errors.h"
#include "platform/MsgBox.h"
#include "platform/forms/Controls.h"
#include "shell/Globals.h"

namespace tolvik {
namespace {

const QString kSectionStart = QStringLiteral("%%%%%%%%%%%%%%<");
const QString kSectionEnd = QStringLiteral("%%%%%%%%%%%%%%<end>");
const QString kTopicMark = QStringLiteral("%%%%%%%");
const QString kTextEnd = QStringLiteral("%END%");

// Drops every percent sign, not only the leading ones, so a topic line "%%%%%%%Foo%" names "Foo".
QString TopicName(QString line) { return line.remove(u'%'); }

// Reads the file from its first line and calls onTopic for every topic line
// inside a section named `section`. onTopic may read further lines itself.
// A read past the end of the file raises RuntimeError.
void ScanSection(platform::TextReader& file, const QString& section,
                 const std::function<void(const QString&)>& onTopic) {
    const QString marker = kSectionStart + section + u'>';
    // After a section closes, scanning goes on, so every section of that name in the file is
    // visited.
    while (!file.AtEndOfStream()) {
        if (!file.ReadLine().startsWith(marker)) continue;
        while (true) {
            const QString line = file.ReadLine();
            // The end mark is tested before the topic mark because the end line also begins with
            // seven percent signs.
            if (line.startsWith(kSectionEnd)) break;
            if (line.startsWith(kTopicMark)) onTopic(line);
            // A section without an end line stops the scan at the end of the file.
            if (file.AtEndOfStream()) return;
        }
    }
}

void ShowReadFailure(const QString& text) {
    platform::MsgBox(text, platform::MsgBoxButtons::Ok, kAppTitle);
}

}  // namespace

bool HelpTopicsRead(const QString& section, const std::function<void(const QString&)>& add) {
    if (!Fso->FileExists(kHelpFileName)) return false;
    try {
        auto file = Fso->OpenTextFile(kHelpFileName);
        // The file is closed only on this path; a failed read goes straight to the handler.
        ScanSection(*file, section, [&](const QString& line) { add(TopicName(line)); });
        file->Close();
        return true;
    } catch (const platform::RuntimeError&) {
        ShowReadFailure(QStringLiteral("オペレーション・ファイルの読み込みに失敗しました。"));
        return false;
    }
}

bool HelpTopicListMake(platform::forms::ComboBox& list, const QString& section) {
    list.Clear();
    return HelpTopicsRead(section, [&](const QString& name) { list.AddItem(name); });
}

QString HelpTextGet(const QString& topic, const QString& section) {
    if (!Fso->FileExists(kHelpFileName)) return {};
    try {
        auto file = Fso->OpenTextFile(kHelpFileName);
        QString text;
        ScanSection(*file, section, [&](const QString& line) {
            // Only an exact name match is read; with duplicate topic names, their texts are joined
            // in file order.
            if (TopicName(line) != topic) return;
            file->ReadLine();  // the line under a topic line is never shown
            while (true) {
                const QString textLine = file->ReadLine();
                // The text-end line itself is not included in the text.
                if (textLine.startsWith(kTextEnd)) return;
                text += textLine + QStringLiteral("\r\n");
                if (file->AtEndOfStream()) return;
            }
        });
        file->Close();
        return text;
    } catch (const platform::RuntimeError&) {
        ShowReadFailure(QStringLiteral("ヘルプデータの読み込みに失敗しました。"));
        return {};
    }
}

}  // namespace tolvik
