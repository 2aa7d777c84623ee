#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Windows code page 932 ("Shift-JIS" as Windows writes it), through glibc
// iconv. Unlike iconv's SHIFT_JIS it maps 0x8160 to U+FF5E "～", holds the
// NEC and IBM extensions (①, 髙) and keeps 0x5C as a backslash.
namespace platform::cp932 {

// The bytes of `text`, or nothing when any character cannot be held.
std::optional<QByteArray> Encode(const QString& text);

// True when every character of `text` can be held.
bool CanEncode(const QString& text);

// True when `text` comes back exactly once written and read: some
// characters are held only one way ("¥" is written as the backslash's byte,
// "−" and "‖" as those of "－" and "∥") and come back as others.
bool RoundTrips(const QString& text);

// Bytes that are not valid CP932 become U+FFFD; the rest is kept.
QString Decode(const QByteArray& bytes);

}  // namespace platform::cp932
