#pragma once
#include <QString>
#include <QStringList>

// The speech program Orvane: one request on the command line, spoken once.
namespace tolvik {

// The argument text: everything after the program name, that is the
// arguments joined by single blanks (the main program sends a single one).
QString SpeechArgumentText(const QStringList& arguments);

// Trims the argument text; its first four characters are the language tag
// ("eng " English, anything else Japanese), the rest is spoken once with
// the first installed voice of that language, and the call returns when it
// has been spoken. Every failure is silent.
void SpeechMain(const QString& argumentText);

}  // namespace tolvik
