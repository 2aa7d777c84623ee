#include "wordtrainer/UserFiles.h"

#include "wordtrainer/modEnglishData.h"

#include <cmath>

namespace tolvik::userfiles {

std::optional<int16_t> FieldNumber(const QString& field) {
    QString number;
    bool sign = true, point = true;  // still allowed at this position
    int wholeDigits = 0;             // significant digits before the point
    for (QChar c : field) {
        if (c == u' ' || c == u'\t') continue;
        if (sign && (c == u'+' || c == u'-')) {
            number += c;
        } else if (c >= u'0' && c <= u'9') {
            number += c;
            if (point && (wholeDigits > 0 || c != u'0')) ++wholeDigits;
        } else if (point && c == u'.') {
            number += c;
            point = false;
        } else {
            break;
        }
        sign = false;
    }
    // Six whole digits are out of range however many follow; a double would
    // not even hold the longest of them.
    if (wholeDigits > 5) return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    const double rounded = ok ? std::nearbyint(value) : 0.0;  // ties to even
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<int16_t>(rounded);
}

void ApplyCategoryField(const QString& field) {
    const qsizetype n = std::min<qsizetype>(field.size(), WordTotal);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = field[i];
        WordTable[i + 1].Kubun = c >= u'0' && c <= u'9' ? QString(c) : QStringLiteral("0");
    }
}

QString CategoryLine() {
    QString line;
    line.reserve(WordTotal);
    for (int32_t i = 1; i <= WordTotal; ++i) line += WordTable[i].Kubun;
    return line;
}

QString SettingsLine(const std::vector<int>& values) {
    QStringList fields;
    for (int value : values) fields << u'"' + QString::number(value) + u'"';
    return fields.join(u',');
}

}  // namespace tolvik::userfiles
