#pragma once
#include "platform/files/TextFile.h"

#include <QString>
#include <memory>

namespace platform {

// The program's file-system object: file tests, deletion and text files.
// Relative names resolve against the current directory.
class FileSystemObject {
public:
    bool FileExists(const QString& path) const;

    // Whether the folder holds an entry of that name of any kind: a file, a
    // folder, a symbolic link, also one that leads nowhere. Where FileExists
    // says no but this says yes, the name is taken by something that cannot
    // be read as a file.
    bool EntryExists(const QString& path) const;

    // Deletes a file, and what an interrupted rewrite of it left behind;
    // with `force` a read-only file goes too. Raises RuntimeError when the
    // file cannot be removed.
    void DeleteFile(const QString& path, bool force = false) const;

    // Opens a Shift-JIS text file for reading (RuntimeError when it cannot).
    std::unique_ptr<TextReader> OpenTextFile(const QString& path) const;

    // Every line of a Shift-JIS text file (RuntimeError when it cannot be
    // read), for the files the program reads whole.
    QStringList ReadAllLines(const QString& path) const;

    // The bytes of a file (RuntimeError when it cannot be read), for a file
    // whose parts are written back as they were read.
    QByteArray ReadAllBytes(const QString& path) const;

    // Starts an atomic rewrite of a Shift-JIS text file; nothing reaches the
    // disk before Commit().
    std::unique_ptr<TextWriter> CreateTextFile(const QString& path) const;
};

}  // namespace platform
