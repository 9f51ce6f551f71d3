#pragma once
// The text a new experiment's description starts with. It invites the author to write one and
// describes nothing, so whatever describes an experiment (a report) passes over it.

#include <QString>

namespace tp {

inline constexpr const char* defaultExperimentDescriptionText =
    "Put here anything useful to you or to the end-users, like a description of the experiment, its requirements, "
    "etc.";
inline const QString defaultExperimentDescription = QString::fromLatin1(defaultExperimentDescriptionText);

}  // namespace tp
