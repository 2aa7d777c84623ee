/*
 * Sets up a throwaway CUPS scheduler for one test inside the object's temporary folder. Start
 * writes the two configuration files there, points libcups and child processes at the folder's
 * socket, starts cupsd in the foreground and polls the socket until it accepts a connection.
 * AddDefaultPdfQueue, AddPdfQueue and Run only work after that, and all of them go through
 * commands found in kSbin. Pause and Resume signal that same cupsd process, and the destructor
 * ends it, first gently and then by force.
 */
#include "common/PrivateCups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Folders searched, in this order, for cupsd and for every command Run starts.
const QStringList kSbin = {"/usr/sbin", "/usr/bin", "/sbin"};

// Succeeds only if the file opened and every UTF-8 byte of `text` was written; an existing file is
// replaced.
bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Every %1 becomes the temporary folder, so configuration, spool, cache, state and logs stay
// inside it while programs and data come from the system install.
QString FilesConf(const QString& t) {
    return QStringLiteral(
               "ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
               "StateDir %1/run\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
               "DocumentRoot /usr/share/cups/doc-root\nAccessLog %1/log/access_log\n"
               "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nUser lp\nGroup lp\n"
               "SystemGroup root lpadmin\nPeerCred on\nFileDevice No\n")
        .arg(t);
}

// cupsd listens only on the socket in the folder, and the location and policy blocks allow every
// request without authentication.
QString SchedulerConf(const QString& t) {
    return QStringLiteral(
               "Listen %1/cups.sock\nLogLevel debug\nPreserveJobFiles Yes\nWebInterface No\n"
               "Browsing No\nDefaultAuthType None\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
        .arg(t);
}

// A path that does not fit sun_path together with its terminating zero (the zeroed address
// supplies that zero) is refused rather than cut short. The probe connection is closed at once, so
// polling leaves no sockets open.
bool Answers(const QString& socketPath) {
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

// There is nothing to stop if cupsd never started or has already exited. Otherwise it gets SIGTERM
// and five seconds to exit, then SIGKILL and two more.
PrivateCups::~PrivateCups() {
    if (cupsd_.state() == QProcess::NotRunning) return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(5000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(2000);
    }
}

QString PrivateCups::Start() {
    // Each failure comes back as text for the test to print; an empty string means the scheduler
    // answers.
    const QString cupsd = QStandardPaths::findExecutable("cupsd", kSbin);
    if (cupsd.isEmpty()) return "cupsd is not installed (Debian package cups)";
    if (!dir_.isValid()) return "no temporary folder: " + dir_.errorString();
    const QString t = dir_.path();
    // The filters run as lp: they must reach the spool.
    QFile::setPermissions(t, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"etc", "spool/tmp", "cache", "run", "log"}) QDir(t).mkpath(sub);
    // In Qt's permission flags each hex digit is one class of user, so this gives owner, user,
    // group and others read, write and execute.
    QFile::setPermissions(t + "/spool/tmp", QFile::Permissions(0x7777));  // lp writes there
    if (!WriteText(t + "/cups-files.conf", FilesConf(t)) || !WriteText(t + "/cupsd.conf", SchedulerConf(t)))
        return "cannot write the scheduler's configuration in " + t;

    // Both settings must come before this process first talks to CUPS: the variable reaches
    // lpadmin and other children, and cupsSetServer reaches this process.
    const QString socket = t + "/cups.sock";
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    cupsSetServer(socket.toLocal8Bit().constData());  // libcups keeps the server it saw first
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess owns it and the destructor can stop it; -c and
    // -s name the two files just written.
    cupsd_.start(cupsd, {"-f", "-c", t + "/cupsd.conf", "-s", t + "/cups-files.conf"});
    if (!cupsd_.waitForStarted(5000)) return "cupsd did not start: " + cupsd_.errorString();
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms and gives up once cupsd has exited or 15 s have passed, reporting cupsd's
    // merged output and the last 2000 characters of its error log.
    while (!Answers(socket)) {
        if (cupsd_.state() == QProcess::NotRunning || clock.elapsed() > 15000)
            return "cupsd does not answer on " + socket + ": " + QString::fromLocal8Bit(cupsd_.readAll()) +
                   ErrorLog().right(2000);
        QThread::msleep(50);
    }
    return {};
}

QString PrivateCups::AddDefaultPdfQueue(const QString& name) {
    QString why = Run("lpadmin", {"-p", name, "-v", "cups-pdf:/", "-E", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd",
                                  "-o", "pdftops-renderer-default=pdftocairo"});
    // The queue becomes the default only after it was created, and the hint about the driver
    // package is added only to a failure.
    if (why.isEmpty()) why = Run("lpadmin", {"-d", name});
    return why.isEmpty() ? why : why + " (is printer-driver-cups-pdf installed?)";
}

QString PrivateCups::AddPdfQueue(const QString& name, const QString& ppd) {
    return Run("lpadmin", {"-p", name, "-v", "cups-pdf:/", "-E", "-P", ppd, "-o", "pdftops-renderer-default=pdftocairo"});
}

// A command that is not found, runs longer than 30 s, crashes or exits nonzero yields a message;
// for a crash or nonzero exit it carries the whole command line and the merged output.
QString PrivateCups::Run(const QString& program, const QStringList& args) {
    const QString path = QStandardPaths::findExecutable(program, kSbin);
    if (path.isEmpty()) return program + " is not installed";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, args);
    if (!process.waitForFinished(30000)) return program + " did not finish";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
    return {};
}

void PrivateCups::Pause() { kill(static_cast<pid_t>(cupsd_.processId()), SIGSTOP); }

void PrivateCups::Resume() { kill(static_cast<pid_t>(cupsd_.processId()), SIGCONT); }

// Empty when the log cannot be opened, as before the scheduler has written to it.
QString PrivateCups::ErrorLog() const {
    QFile log(dir_.filePath("log/error_log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

}  // namespace testing_support
