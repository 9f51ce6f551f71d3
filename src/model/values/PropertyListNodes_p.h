#pragma once
// The value model's side of libplist's nodes, shared by the property-list and keyed-archive
// readers and writers, the only code that sees libplist.

#include "model/values/PropertyList.h"

#include <plist/plist.h>

#include <memory>

namespace tp::plist {

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// The value of a node with everything it holds; a UID reads as {"CF$UID": n}.
Value valueOfNode(plist_t node);

}  // namespace tp::plist
