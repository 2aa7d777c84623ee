#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// A CUPS scheduler of the test's own: its own configuration, spool and
// socket in a temporary folder, so that no system-wide printer setting is
// touched. Start points this process (libcups) and its children
// (CUPS_SERVER) at it; the destructor stops it. Needs root, as cupsd does.
class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the scheduler answers on its socket; otherwise why not.
    QString Start();
    // Adds a cups-pdf queue and makes it the default; empty or why not.
    QString AddDefaultPdfQueue(const QString& name);
    // Adds a cups-pdf queue described by the PPD file `ppd`; empty or why not.
    QString AddPdfQueue(const QString& name, const QString& ppd);
    // Runs a CUPS command (lpadmin, cupsreject, ...) against this
    // scheduler; empty or why it failed.
    QString Run(const QString& program, const QStringList& args);

    // Stops the scheduler where it is and lets it go on: while it is
    // stopped, connections to it are taken and never answered.
    void Pause();
    void Resume();

    // Where the scheduler keeps the files of its jobs ("d<job>-001"): they
    // are kept after printing.
    QString SpoolDir() const { return dir_.filePath("spool"); }
    // The PPD file the scheduler keeps for `queue`.
    QString PpdPath(const QString& queue) const { return dir_.filePath("etc/ppd/" + queue + ".ppd"); }
    QString ErrorLog() const;

private:
    QTemporaryDir dir_;
    QProcess cupsd_;
};

}  // namespace testing_support
