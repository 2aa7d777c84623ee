/*
 * Reading decodes a whole file from CP932 once and splits it into lines that TextReader hands out
 * in order. Writing joins the lines with CR LF, encodes them to CP932 and passes the bytes to
 * ReplaceFile, so a TextWriter changes nothing on disk until Commit.
 */
#include "platform/files/TextFile.h"

#include "platform/files/Cp932.h"
#include "platform/Errors.h"
#include "platform/files/FsoReplace.h"

#include <QFile>

namespace platform {

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one line end: a CR LF b gives the lines a and b, while a
        // CR CR b gives a, an empty line and b.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // A text that ends in a line end adds no empty last line.
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RuntimeError("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return bytes;
}

TextReader::TextReader(const QString& path) : lines_(SplitLines(cp932::Decode(ReadFileBytes(path)))) {}

QString TextReader::ReadLine() {
    if (AtEndOfStream()) throw RuntimeError("input past end of file");
    return lines_[next_++];
}

void TextWriter::Commit() { WriteTextFile(path_, lines_); }

void WriteTextFile(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n";
    }
    const std::optional<QByteArray> bytes = cp932::Encode(text);
    if (!bytes) throw EncodingError("text cannot be written in code page 932: " + path.toStdString());

    ReplaceFile(path, *bytes);
}

}  // namespace platform
