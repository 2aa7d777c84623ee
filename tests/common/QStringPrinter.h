#pragma once
// How GoogleTest shows a QString in a failed check: its text, in quotes,
// instead of the bytes of each character. QString is in the global
// namespace, so this global PrintTo is the one GoogleTest's printers find
// for it. Every test source sees it first (tests/CMakeLists.txt includes it
// ahead of each), so that every test prints a QString the same way.

#include <QString>
#include <ostream>

// The UTF-8 text between double quotes; a quote, a backslash and control
// characters are escaped as in a C++ string literal, so that "\r\n" shows.
void PrintTo(const QString& text, std::ostream* out);
