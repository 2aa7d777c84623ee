#pragma once
#include <QString>

namespace platform {

// `text` without the ASCII blanks at its ends (tabs and other white space
// stay), as the program trims what users type and what files hold.
inline QString TrimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.mid(begin, end - begin);
}

}  // namespace platform
