#include "platform/voice/SpeechText.h"

#include "platform/Errors.h"

#include <QByteArray>
#include <QList>
#include <cstdlib>
#include <iconv.h>
#include <mutex>
#include <optional>
#include <vector>
#include <unistd.h>

extern "C" {
#include <libkakasi.h>
}

namespace platform::voice {
namespace {

constexpr char16_t kSmallTsu = u'っ';
// Another kana of the row that a small っ belongs to for okurigana lookups.
constexpr char16_t kSameRowKana = u'ち';

bool IsKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           c == 0x3005;  // 々
}

bool HasKanji(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (IsKanji(c)) return true;
    return false;
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString FoldFullWidth(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u >= u'０' && u <= u'９') || (u >= u'Ａ' && u <= u'Ｚ') || (u >= u'ａ' && u <= u'ｚ'))
            c = QChar(char16_t(u - 0xFEE0));
    }
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (!IsAsciiDigit(out[i - 1]) || !IsAsciiDigit(out[i + 1])) continue;
        if (out[i] == u'，') out[i] = u',';
        if (out[i] == u'．') out[i] = u'.';
    }
    return out;
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw RuntimeError("iconv has no EUC-JP-MS");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Nothing when any character cannot be converted.
    std::optional<QByteArray> Convert(const QByteArray& in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
        out.truncate(out.size() - qsizetype(outLeft));
        return out;
    }

private:
    iconv_t cd_;
};

// kakasi keeps its settings in globals: one reader at a time.
std::mutex& KakasiMutex() {
    static std::mutex mutex;
    return mutex;
}

bool DictionaryReadable(const char* variable, const char* installed) {
    const char* path = std::getenv(variable);
    return ::access(path ? path : installed, R_OK) == 0;
}

// Call with KakasiMutex held.
bool KakasiReady() {
    static const bool ready = [] {
        // kakasi ends the whole process when it cannot open a dictionary.
        if (!DictionaryReadable("KANWADICTPATH", "/usr/share/kakasi/kanwadict") ||
            !DictionaryReadable("ITAIJIDICTPATH", "/usr/share/kakasi/itaijidict"))
            return false;
        // kakasi may keep pointers into its arguments.
        static char program[] = "kakasi", input[] = "-ieuc", output[] = "-oeuc", kanjiToHiragana[] = "-JH";
        char* argv[] = {program, input, output, kanjiToHiragana};
        return kakasi_getopt_argv(4, argv) == 0;
    }();
    return ready;
}

// Reads kanji as hiragana through kakasi, which works in EUC-JP. Only
// characters of its two-byte set (and ASCII) go in: it drops the three-byte
// ones (髙) and the half-width kana are better left to the engine.
class KanjiReader {
public:
    KanjiReader() : toEuc_("EUC-JP-MS", "UTF-8"), fromEuc_("UTF-8", "EUC-JP-MS") {}

    bool Takes(char32_t c) {
        if (c < 0x80) return true;
        const std::optional<QByteArray> euc = toEuc_.Convert(QString::fromUcs4(&c, 1).toUtf8());
        return euc && euc->size() == 2 && static_cast<unsigned char>(euc->at(0)) >= 0xA1;
    }

    // `run` holds only characters that Takes().
    //
    // kakasi loses some kanji together with a small っ right after them (行った
    // comes out as た, 取っ手 as 手). Where that happens, the text is cut before
    // the っ and the part before it read with another kana of the same row
    // behind it, which is taken off again.
    QString Read(const QString& run) {
        if (!HasKanji(run)) return run;
        std::vector<qsizetype> tsu;  // each っ right after a kanji
        for (qsizetype i = 1; i < run.size(); ++i)
            if (run[i] == kSmallTsu && IsKanji(run[i - 1].unicode())) tsu.push_back(i);

        QString kana;
        qsizetype start = 0;
        for (std::size_t n = 0; n < tsu.size(); ++n) {
            const qsizetype at = tsu[n];
            const qsizetype end = n + 1 < tsu.size() ? KanjiBefore(run, tsu[n + 1]) : run.size();
            if (!LosesSmallTsu(run.mid(KanjiBefore(run, at), end - KanjiBefore(run, at)))) continue;
            QString before = Kakasi(run.mid(start, at - start) + kSameRowKana);
            if (before.endsWith(kSameRowKana)) before.chop(1);
            // Some readings bring their own っ (行 as いっ); the text's one follows.
            if (before.endsWith(kSmallTsu)) before.chop(1);
            kana += before;
            start = at;
        }
        return kana + Kakasi(run.mid(start));
    }

private:
    // Where the kanji right before `at` begin.
    static qsizetype KanjiBefore(const QString& run, qsizetype at) {
        while (at > 0 && IsKanji(run[at - 1].unicode())) --at;
        return at;
    }

    // Whether kakasi reads `text` with fewer っ than it holds.
    bool LosesSmallTsu(const QString& text) { return Kakasi(text).count(kSmallTsu) < text.count(kSmallTsu); }

    QString Kakasi(const QString& text) {
        std::optional<QByteArray> euc = toEuc_.Convert(text.toUtf8());
        if (!euc) throw RuntimeError("text not in EUC-JP");
        char* read = kakasi_do(euc->data());
        if (!read) throw RuntimeError("kakasi failed");
        const std::optional<QByteArray> utf8 = fromEuc_.Convert(QByteArray(read));
        kakasi_free(read);
        if (!utf8) throw RuntimeError("kakasi gave invalid EUC-JP");
        return QString::fromUtf8(*utf8);
    }

    Converter toEuc_;
    Converter fromEuc_;
};

}  // namespace

QString PlainText(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) c = u' ';
    return out;
}

QString JapaneseReading(const QString& text) {
    const QString folded = FoldFullWidth(text);
    if (!HasKanji(folded)) return folded;

    const std::lock_guard lock(KakasiMutex());
    if (!KakasiReady()) throw RuntimeError("kakasi or its dictionaries are not installed");
    KanjiReader reader;
    QString reading;
    QString run;
    for (const char32_t c : folded.toUcs4()) {
        if (reader.Takes(c)) {
            run += QString::fromUcs4(&c, 1);
            continue;
        }
        reading += reader.Read(run) + QString::fromUcs4(&c, 1);
        run.clear();
    }
    return reading + reader.Read(run);
}

}  // namespace platform::voice
