#pragma once
// A look at the raw bytes of a property list before the parser sees them. The parser recurses once
// per level of nesting and cannot read a string holding a NUL character: both would end the
// program on hostile input (a file, a drop, the pasteboard), so the reader asks here first.

#include <QByteArray>

namespace tp::plist {

struct PropertyListScan {
    // How deep arrays and dictionaries nest (0 for a single value); limit + 1 once it passes limit.
    int nesting = 0;
    // A string or key holds a NUL character.
    bool holdsNul = false;
};

// Scans XML or binary property-list bytes. Counting stops past limit, so the cost stays linear in
// the size of the bytes. Bytes that are not a well-formed property list scan as flat: the parser
// then refuses them itself.
PropertyListScan scanPropertyList(const QByteArray& bytes, int limit);

}  // namespace tp::plist
