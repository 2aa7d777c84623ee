#pragma once
#include "platform/files/Fso.h"

#include <QString>
#include <cstdint>
#include <memory>

// State shared between the windows of the program.
namespace tolvik {

// The program's one file-system object; created by Main.
inline std::unique_ptr<platform::FileSystemObject> Fso;

// 1 when both speech programs were found at start-up.
inline int16_t SpeechAvailable = 0;

// The exercise the start window hands to the exercise windows: 10 kanji
// display, 1 numbers and calculation, 2 judgement and action.
inline int16_t TrainingType = 0;

// The user chosen in the start window's roster.
inline int16_t SelectedUserRow = 0;  // 0: none
inline QString SelectedUserId;
inline QString WordKbnFileName;  // the user's category file
inline QString OpTangoFileName;  // the user's settings file
// Whether the trainer may write the selected user's two files: only for a
// user the roster file lists (as last read or saved). Another user's
// progress would lie under an ID no roster holds, where a later run gives
// the number out again.
inline bool UserFilesWritable = true;

// The category file of the user whose trainer window is open; empty while
// it is closed. That user cannot be removed meanwhile.
inline QString TrainerOpenFor;

// The program's own title, used in captions and messages.
inline const QString kAppTitle = QStringLiteral("トルヴィク");
// The word trainer's name, used as the title of most roster messages.
inline const QString kTrainerTitle = QStringLiteral("ケルミナ");

// Names of the files the program keeps in its working directory.
inline const QString kRosterFileName = QStringLiteral("UserNameData.txt");
inline const QString kHelpFileName = QStringLiteral("TolvikHelpFile.txt");

// Names of the two speech programs, looked for beside the program itself.
inline const QString kSpeechProgramNew = QStringLiteral("Vasktor.exe");
inline const QString kSpeechProgramOld = QStringLiteral("Orvane.exe");

}  // namespace tolvik
