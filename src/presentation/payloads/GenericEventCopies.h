#pragma once
// Copies and releases of GenericEvent records with their payloads, as a trial keeps them. A copy
// owns a payload of its own where its kind is copied with the record (items, shapes, texture
// records, time-varying records, dynamic sequences) and shares the payload where copies share it
// (plates, dot and element fields); either way the payload, and the textures it has taken, go with
// the last record that holds them, so a copy can be freed, and its original reused, in any order.
// See presentation/payloads/EventPayloads.h for the kinds.

#include "model/parameters/PresentationRecords.h"

namespace tp {

// A field-by-field copy with its own trigger dictionary and the payload its kind gives duplicates.
GenericEvent duplicateGenEvent(const GenericEvent& record);
// Lets go of the record's trigger dictionary and payload; the record is left without a payload. A
// record without a payload is left alone.
void freeGenEvent(GenericEvent& record);

}  // namespace tp
