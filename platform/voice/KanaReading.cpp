#include "platform/voice/KanaReading.h"

#include "platform/Errors.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <mecab.h>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::voice {
namespace {

// Where the IPA dictionary's reading is among a word's features.
constexpr int kReadingField = 7;

bool IsKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF) || c == 0x3005;  // 々
}

bool HasKanji(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (IsKanji(c)) return true;
    return false;
}

QString Hiragana(QString katakana) {
    for (QChar& c : katakana)
        if (c >= u'ァ' && c <= u'ヶ') c = QChar(char16_t(c.unicode() - 0x60));
    return katakana;
}

QString ReadingsDictionary() {
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString path = QFileInfo(program.canonicalFilePath()).absolutePath() + u'/' + kReadingsDictionaryFile;
    return QFileInfo::exists(path) ? path : QString();
}

struct MecabDeleter {
    using pointer = mecab_t*;
    void operator()(mecab_t* mecab) const { mecab_destroy(mecab); }
};

MecabDeleter::pointer NewMecab(const QString& readings) {
    std::vector<QByteArray> arguments{"tolvik", "-d", TOLVIK_MECAB_DICTIONARY};
    if (!readings.isEmpty()) arguments.insert(arguments.end(), {"-u", readings.toLocal8Bit()});
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    return mecab_new(int(argv.size()), argv.data());
}

// One analyser per set of corrections, made on first use; it is not
// thread-safe.
class Analyser {
public:
    static Analyser& Instance(Corrections corrections) {
        static Analyser full({true, true}), noReadings({false, true}), noCommas({true, false}), plain({false, false});
        if (corrections.readingsDictionary) return corrections.listCommas ? full : noCommas;
        return corrections.listCommas ? noReadings : plain;
    }

    std::mutex mutex;

    // The words of `text` in order, each as it is spoken, and the blanks
    // between them.
    struct Word {
        qsizetype start = 0;
        qsizetype end = 0;
        QString spoken;
        bool unknown = false;  // kanji the dictionary has no word for
    };

    std::vector<Word> Words(const QString& text, Kana kana) {
        std::vector<Word> words = Analysed(text, kana);
        // Better each kanji's own reading than the engine's "Chinese letter".
        for (Word& word : words)
            if (word.unknown) word.spoken = CharacterByCharacter(word.spoken);
        return words;
    }

    QString CharacterByCharacter(const QString& text) {
        QString out;
        for (const char32_t c : text.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            const std::vector<Word> words = IsKanji(c) ? Analysed(character, Kana::AsWritten) : std::vector<Word>{};
            out += words.size() == 1 && !words.front().unknown ? words.front().spoken : character;
        }
        return out;
    }

    std::vector<Word> Analysed(const QString& text, Kana kana) {
        if (!mecab_) throw RuntimeError("MeCab or its IPA dictionary is not installed");
        const QByteArray utf8 = text.toUtf8();
        // Our glosses separate their items with "，", which the dictionary
        // takes for the comma of a number (and 時 after it for a counter);
        // the analyser sees the list comma "、" of the same length instead.
        QByteArray analysed = utf8;
        if (listCommas_) analysed.replace("，", "、");
        const mecab_node_t* node =
            mecab_sparse_tonode2(mecab_.get(), analysed.constData(), std::size_t(analysed.size()));
        if (!node) throw RuntimeError("MeCab could not read the text");
        std::vector<Word> words;
        qsizetype at = 0;
        for (; node; node = node->next) {
            if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
            // Blanks before a word are not part of its surface.
            const qsizetype offset = node->surface - analysed.constData();
            const qsizetype blankBytes = node->rlength - node->length;
            const QString blanks = QString::fromUtf8(utf8.constData() + offset - blankBytes, blankBytes);
            if (!blanks.isEmpty()) words.push_back({at, at + blanks.size(), blanks});
            at += blanks.size();
            const QString surface = QString::fromUtf8(utf8.constData() + offset, node->length);
            const QString reading = HasKanji(surface)         ? ReadingOf(surface, node->feature)
                                    : kana == Kana::AsSpoken ? Spoken(surface, node->feature)
                                                             : surface;
            words.push_back({at, at + surface.size(), reading, HasKanji(reading)});
            at += surface.size();
        }
        return words;
    }

    // The numbers keep the reading given; the analyser still sees them, so
    // that the words around them are read in their context (年１回 ねん).
    QString Read(const QString& text, const std::vector<NumberSpan>& numbers, Kana kana) {
        QString out;
        std::size_t next = 0;
        qsizetype covered = 0;  // the text before this is spoken
        for (const Word& word : Words(text, kana)) {
            if (word.end <= covered) continue;
            while (next < numbers.size() && numbers[next].start < word.end) {
                const NumberSpan& number = numbers[next++];
                out += Piece(text, std::max(covered, word.start), number.start, kana);
                out += number.reading;
                covered = number.start + number.length;
            }
            if (covered <= word.start) out += word.spoken;
            else out += Piece(text, covered, word.end, kana);
            covered = std::max(covered, word.end);
        }
        return out + Piece(text, covered, text.size(), kana);
    }

    // A piece of a word cut by a number: kana as written, kanji read alone.
    QString Piece(const QString& text, qsizetype from, qsizetype to, Kana kana) {
        if (to <= from) return {};
        const QString piece = text.mid(from, to - from);
        return HasKanji(piece) ? Read(piece, {}, kana) : piece;
    }

private:
    explicit Analyser(Corrections corrections) : listCommas_(corrections.listCommas) {
        const QString readings = corrections.readingsDictionary ? ReadingsDictionary() : QString();
        if (!readings.isEmpty()) mecab_.reset(NewMecab(readings));
        // MeCab refuses the system dictionary too when ours will not load
        // with it; better the system dictionary alone than no reading at all.
        if (!mecab_) mecab_.reset(NewMecab({}));
    }

    // The particles は and へ as they are spoken.
    static QString Spoken(const QString& surface, const char* feature) {
        if (!QByteArray(feature).startsWith("助詞,")) return surface;
        if (surface == u"は"_qs) return u"わ"_qs;
        if (surface == u"へ"_qs) return u"え"_qs;
        return surface;
    }

    // The word's reading; a word the dictionary does not know keeps its
    // surface.
    static QString ReadingOf(const QString& surface, const char* feature) {
        const QList<QByteArray> fields = QByteArray(feature).split(',');
        if (fields.size() <= kReadingField || fields[kReadingField] == "*") return surface;
        return Hiragana(QString::fromUtf8(fields[kReadingField]));
    }

    std::unique_ptr<mecab_t, MecabDeleter> mecab_;
    bool listCommas_;
};

}  // namespace

QString KanaReading(const QString& japanese, const std::vector<NumberSpan>& numbers, Kana kana,
                    Corrections corrections) {
    const bool particles = kana == Kana::AsSpoken && (japanese.contains(u'は') || japanese.contains(u'へ'));
    if (!HasKanji(japanese) && !particles) return WithNumbersRead(japanese, numbers);
    Analyser& analyser = Analyser::Instance(corrections);
    const std::lock_guard lock(analyser.mutex);
    return analyser.Read(japanese, numbers, kana);
}

}  // namespace platform::voice
