// Orvane: speaks the request on its command line, for example
// "eng hello" or "jpn 能力，才能", and ends. Installed under the two names
// the main program starts, "Orvane.exe" and "Vasktor.exe".

#include "speech/SpeechRun.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// The program reports nothing; this keeps the sound libraries' complaints
// about a missing device off the terminal of the program that started it.
void SilenceOutput() {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0) return;
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

}  // namespace

int main(int argc, char** argv) {
    SilenceOutput();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return tolvik::RunSpeechProgram(arguments);
}
