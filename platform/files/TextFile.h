#pragma once
#include <QString>
#include <QStringList>

// Line-oriented Shift-JIS (code page 932) text files: lines end in CR LF when
// written; CR LF, a lone LF or a lone CR ends a line when read.
namespace platform {

// Reads a whole file at open and hands it out line by line, as the original
// text stream did. Reading past the end raises RuntimeError.
class TextReader {
public:
    // Raises RuntimeError when the file cannot be opened or read.
    explicit TextReader(const QString& path);

    bool AtEndOfStream() const { return next_ >= lines_.size(); }
    QString ReadLine();
    void Close() { lines_.clear(); next_ = 0; }

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

// Collects lines and replaces the file in one step on Commit(): the text is
// encoded first, written to a temporary file beside the target, flushed to
// disk and renamed over it. A failure at any step leaves the old file as it
// was and raises RuntimeError (EncodingError when a character cannot be held).
class TextWriter {
public:
    explicit TextWriter(QString path) : path_(std::move(path)) {}

    void WriteLine(const QString& line) { lines_.append(line); }
    void Commit();

private:
    QString path_;
    QStringList lines_;
};

// Splits file text into lines at CR LF, LF or a lone CR; a final line
// without a line end still counts, an empty text has no lines. Works on
// decoded text and on bytes seen as Latin-1 alike: the line ends are ASCII,
// which no Shift-JIS character uses as one of its bytes.
QStringList SplitLines(const QString& text);

// The file's bytes as they are; RuntimeError when it cannot be opened or read.
QByteArray ReadFileBytes(const QString& path);

// The whole file as CP932 with CR LF after every line, atomically.
void WriteTextFile(const QString& path, const QStringList& lines);

}  // namespace platform
