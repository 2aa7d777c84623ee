/*
 * Maps file tests, deletion and text-file reading and writing onto QFileInfo, QFile and the
 * TextReader, TextWriter and ReadFileBytes helpers, turning failures into RuntimeError. Deletion
 * also clears the temporary files that interrupted rewrites left behind.
 */
#include "platform/files/Fso.h"

#include "platform/Errors.h"
#include "platform/files/FsoReplace.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

bool FileSystemObject::FileExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool FileSystemObject::EntryExists(const QString& path) const {
    const QFileInfo info(path);
    // isSymLink catches a dangling link, which exists() reports as absent because it follows the
    // link to its missing target.
    return info.exists() || info.isSymLink();
}

void FileSystemObject::DeleteFile(const QString& path, bool force) const {
    QFile file(path);
    if (!file.exists()) throw RuntimeError("file not found: " + path.toStdString());
    // Only the owner's write bit counts. A file its owner may not write is refused without force,
    // even where the folder's permissions would still let the process remove it.
    const bool readOnly = !(file.permissions() & QFileDevice::WriteOwner);
    if (readOnly && !force) throw RuntimeError("permission denied: " + path.toStdString());
    if (!file.remove()) throw RuntimeError("cannot delete " + path.toStdString() + ": " + file.errorString().toStdString());
    // A save cut short leaves its temporary file; it goes with the file.
    RemoveReplaceLeftovers(path);
}

std::unique_ptr<TextReader> FileSystemObject::OpenTextFile(const QString& path) const {
    return std::make_unique<TextReader>(path);
}

QStringList FileSystemObject::ReadAllLines(const QString& path) const {
    TextReader file(path);
    QStringList lines;
    while (!file.AtEndOfStream()) lines << file.ReadLine();
    return lines;
}

QByteArray FileSystemObject::ReadAllBytes(const QString& path) const { return ReadFileBytes(path); }

std::unique_ptr<TextWriter> FileSystemObject::CreateTextFile(const QString& path) const {
    return std::make_unique<TextWriter>(path);
}

}  // namespace platform
