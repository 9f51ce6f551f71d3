#pragma once
// Small file services shared by the designer, the calibration manager and the data side: the
// application log in the desktop's viewer, private data files, folder icons, and the experiment
// that encloses a tree node.

#include <QString>

namespace tp {

// Opens the application log with the desktop's default viewer; false when no viewer took it.
bool openLogsConsole();

// Custom folder and file icons do not exist on Linux desktops: answers 0 (success) and does nothing.
int SetCustomIconForFileOrFolder(const QString& iconPath, const QString& targetPath);

// The path of a file in the application's private data folder, which is created when missing.
QString pathForCustomDataFile(const QString& fileName);

// Outside text (a subject name, an identifier, a session number) made into one file-name component:
// path separators, control characters and leading dots and colons become "_", the text is cut to
// at most kSafeFileNameBytes bytes of UTF-8 (whole characters), and an empty text gives "_", so the
// name always stays inside the folder it is joined to, is never hidden, and leaves room for the
// other components of a file name.
inline constexpr qsizetype kSafeFileNameBytes = 120;
QString safeFileName(const QString& text);

}  // namespace tp
