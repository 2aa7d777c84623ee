#pragma once
// What every fuzz target shares: the input as the program reads a file (code
// page 932, lines split at CR LF or LF) and a check that stops the run.

#include "platform/files/Cp932.h"
#include "platform/files/TextFile.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QStringList LinesOf(const QByteArray& bytes) { return platform::SplitLines(platform::cp932::Decode(bytes)); }

// A broken property is a finding: libFuzzer saves the input that broke it.
#define FUZZ_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// The bytes a file of `lines` holds as the program writes it; a line that
// cannot be written is a finding, as the targets ask only for what must be.
inline QByteArray FileBytes(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    const std::optional<QByteArray> bytes = platform::cp932::Encode(text);
    FUZZ_CHECK(bytes.has_value());
    return *bytes;
}

}  // namespace fuzz
