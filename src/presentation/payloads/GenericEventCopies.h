#pragma once
// Copies and releases of GenericEvent records with their payloads. A copy owns a payload of its own
// where the payload is the record's (items, shapes, texture records, dynamic sequences); payloads
// that copies share (plates, dot and element fields, unknown kinds) and textures a contrast record
// owns are counted, so they are released with the last record that holds them and a copy can be
// freed, and its original reused, in any order.

#include "model/parameters/PresentationRecords.h"

namespace tp {

GenericEvent duplicateGenEvent(const GenericEvent& record);
// Releases the record's trigger dictionary and payload; the record is left without a payload.
void freeGenEvent(GenericEvent& record);

}  // namespace tp
