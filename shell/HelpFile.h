#pragma once
#include <QString>
#include <functional>

namespace platform::forms {
class ComboBox;
}

// The help text file: sections per window, topics and their texts.
namespace tolvik {

// Fills `list` with the topic names of `section`, in file order. False when
// the file does not exist or could not be read to its end (then with a
// message; the topics read before the failure stay in the list).
bool HelpTopicListMake(platform::forms::ComboBox& list, const QString& section);

// The same, handing each topic name to `add`.
bool HelpTopicsRead(const QString& section, const std::function<void(const QString&)>& add);

// The text of every topic of `section` named exactly `topic`, each line
// followed by CR LF; empty when there is none or the file cannot be read.
QString HelpTextGet(const QString& topic, const QString& section);

}  // namespace tolvik
