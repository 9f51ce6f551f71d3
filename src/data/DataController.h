#pragma once
// The subject database's controller, as far as the designer needs it today: the look-up of an
// experiment entry by identifier. Until the database is in place it holds no entries, so every
// look-up finds nothing.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class DataController {
public:
    virtual ~DataController() = default;

    // The Experiment entry ({"expid", "name"}) whose identifier matches without regard to case.
    virtual std::optional<Dictionary> fetchExperimentWithID(const QString& expID) const
    {
        (void)expID;
        return std::nullopt;
    }
};

}  // namespace tp
