#pragma once
// The sound files the program offers: every readable sound in the "Sounds" folders of the media
// resources, the application-support folder and the Library folders.

#include <QStringList>

#include <array>

namespace tp {

// File extensions of the sound formats the sound reader (libsndfile) can read; compared ignoring case.
inline constexpr std::array<const char*, 9> soundFileTypes{"aiff", "aif", "aifc", "wav", "caf",
                                                            "flac", "ogg", "au", "snd"};
bool isSoundFile(const QString& path);

// Full paths, folder by folder (media resources, application support, ~/Library, /Library,
// /System/Library), each folder in name order; missing folders are skipped and a sound in two
// folders is listed twice. Built on the first call and kept for the life of the process.
const QStringList& availableSoundsPaths();
// The same files' names without folder and extension, sorted.
const QStringList& availableSounds();

// The list availableSoundsPaths() keeps, read now.
QStringList findAvailableSoundsPaths();

}  // namespace tp
