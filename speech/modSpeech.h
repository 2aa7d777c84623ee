#pragma once
#include <QString>
#include <QStringList>

// The speech program Orvane: one request on the command line, spoken once.
namespace tolvik {

// The argument text: everything after the program name, that is the
// arguments joined by single blanks (the main program sends a single one).
QString SpeechArgumentText(const QStringList& arguments);

// The longest text spoken, in UTF-16 units. The trainer sends a word or a
// gloss of its table, 14 and 36 units at most (once every "～" reads
// なになに); only text typed into its gloss box can be longer. A text
// beyond this is cut, so that the time a run takes, its memory and the
// sound it makes stay bounded (about a minute of speech at most).
inline constexpr qsizetype kLongestSpokenText = 256;

// Trims the argument text; its first four characters are the language tag
// ("eng " English, anything else Japanese), the rest, cut to
// kLongestSpokenText, is spoken once with the first installed voice of that
// language, and the call returns when it has been spoken. Every failure is
// silent.
void SpeechMain(const QString& argumentText);

}  // namespace tolvik
