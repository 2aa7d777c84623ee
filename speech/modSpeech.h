#pragma once
#include <QString>
#include <QStringList>

// The speech program Orvane: one request on the command line, spoken once.
namespace tolvik {

// The argument text: everything after the program name, that is the
// arguments joined by single blanks (the main program sends a single one).
QString SpeechArgumentText(const QStringList& arguments);

// The longest text spoken, in UTF-16 units. The trainer sends a word of its
// table (14 at most) or a gloss (36 at most, once every "～" reads
// なになに); a text beyond this comes from elsewhere and is cut, so that
// the time a run takes, its memory and the sound it makes stay bounded
// (seconds of speech, well under a minute).
inline constexpr qsizetype kLongestSpokenText = 256;

// Trims the argument text; its first four characters are the language tag
// ("eng " English, anything else Japanese), the rest, cut to
// kLongestSpokenText, is spoken once with the first installed voice of that
// language, and the call returns when it has been spoken. Every failure is
// silent.
void SpeechMain(const QString& argumentText);

}  // namespace tolvik
