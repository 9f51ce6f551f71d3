#!/usr/bin/python3
"""Writes the keyed archives the codec tests read: archives laid out as the platform's keyed
archiver writes them, made here with the standard library's plistlib only, independently of the
program's own writer, and archives broken in one way each. Run it from anywhere with the system
python3 (no network, nothing to install); it rewrites the .bplist files beside it."""

import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))

CLASS_HIERARCHIES = {
    "NSDictionary": ["NSDictionary", "NSObject"],
    "NSMutableDictionary": ["NSMutableDictionary", "NSDictionary", "NSObject"],
    "NSArray": ["NSArray", "NSObject"],
    "NSMutableArray": ["NSMutableArray", "NSArray", "NSObject"],
    "NSMutableString": ["NSMutableString", "NSString", "NSObject"],
    "NSURL": ["NSURL", "NSObject"],
}


class Archive:
    """An object table in the archiver's layout: "$null" first, every object once."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}
        self.shared = {}

    def add(self, obj):
        self.objects.append(obj)
        return plistlib.UID(len(self.objects) - 1)

    def class_uid(self, name):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": CLASS_HIERARCHIES[name]})
        return self.classes[name]

    def scalar(self, value):
        # Strings and numbers are written once and referred to wherever they recur.
        key = (type(value), value)
        if key not in self.shared:
            self.shared[key] = self.add(value)
        return self.shared[key]

    def dictionary(self, entries, class_name="NSMutableDictionary"):
        record = {}
        uid = self.add(record)
        record["NS.keys"] = [self.scalar(k) for k in entries]
        record["NS.objects"] = [self.value(v) for v in entries.values()]
        record["$class"] = self.class_uid(class_name)
        return uid

    def array(self, items, class_name="NSMutableArray"):
        record = {}
        uid = self.add(record)
        record["NS.objects"] = [self.value(v) for v in items]
        record["$class"] = self.class_uid(class_name)
        return uid

    def mutable_string(self, text):
        return self.add({"NS.string": text, "$class": self.class_uid("NSMutableString")})

    def value(self, v):
        if isinstance(v, plistlib.UID):
            return v
        if isinstance(v, dict):
            return self.dictionary(v)
        if isinstance(v, list):
            return self.array(v)
        return self.scalar(v)

    def document(self, root_uid, archiver="NSKeyedArchiver", version=100000):
        return {"$archiver": archiver, "$version": version, "$top": {"root": root_uid},
                "$objects": self.objects}


def write(name, document, fmt=plistlib.FMT_BINARY):
    with open(os.path.join(HERE, name + ".bplist"), "wb") as f:
        f.write(plistlib.dumps(document, fmt=fmt, sort_keys=False))


def message(entries, class_name="NSMutableDictionary"):
    archive = Archive()
    return archive.document(archive.dictionary(entries, class_name))


def good_archives():
    write("greeting", message({"command": 0, "sender": 0}))
    write("device-information", message({
        "command": 1, "sender": 3,
        "value": {"Model": "iPad3,4", "Name": "Lab iPad", "Resolution": "2048 x 1536", "Brightness": 0.75}}))
    write("gamma-request", message({"command": 2, "sender": 0, "value": "All"}, class_name="NSDictionary"))

    # Every kind the codec reads: a mutable string record, a string shared by two members, booleans,
    # negative and large integers, reals, empty containers and text outside ASCII.
    archive = Archive()
    shared = archive.scalar("Red")
    root = archive.dictionary({
        "text": archive.mutable_string("Écran ✓"),
        "channels": [shared, shared, "Green"],
        "flags": [True, False],
        "integers": [-7, 0, 2 ** 40],
        "reals": [0.5, -1.25e-3],
        "empty array": [],
        "empty dictionary": {},
    })
    write("every-kind", archive.document(root))

    # A dictionary two members share is one object.
    archive = Archive()
    patch = archive.dictionary({"R": 1.0, "G": 0.0, "B": 0.0})
    write("shared-dictionary", archive.document(archive.dictionary({"first": patch, "second": patch})))


def broken_archives():
    def with_objects(edit):
        archive = Archive()
        root = archive.dictionary({"command": 2, "value": "All"})
        edit(archive)
        return archive.document(root)

    def member_out_of_range(archive):
        archive.objects[1]["NS.objects"][1] = plistlib.UID(len(archive.objects) + 5)
    write("bad-uid-out-of-range", with_objects(member_out_of_range))

    def member_is_null(archive):
        archive.objects[1]["NS.objects"][0] = plistlib.UID(0)
    write("bad-uid-to-null", with_objects(member_is_null))

    def member_inline(archive):
        archive.objects[1]["NS.objects"][0] = 2
    write("bad-member-not-a-reference", with_objects(member_inline))

    def counts_differ(archive):
        archive.objects[1]["NS.objects"].pop()
    write("bad-counts-differ", with_objects(counts_differ))

    def no_class(archive):
        del archive.objects[1]["$class"]
    write("bad-no-class", with_objects(no_class))

    archive = Archive()
    root = archive.dictionary({"command": 2, "value": "All"})
    archive.objects[root.data]["$class"] = archive.class_uid("NSURL")
    write("bad-unknown-class", archive.document(root))

    archive = Archive()
    key = archive.scalar(5)
    root = archive.add({"NS.keys": [key], "NS.objects": [key], "$class": archive.class_uid("NSDictionary")})
    write("bad-key-not-a-string", archive.document(root))

    archive = Archive()
    root = archive.add({})
    loop = archive.add({})
    archive.objects[loop.data].update({"NS.objects": [loop], "$class": archive.class_uid("NSMutableArray")})
    archive.objects[root.data].update({"NS.keys": [archive.scalar("value")], "NS.objects": [loop],
                                       "$class": archive.class_uid("NSMutableDictionary")})
    write("bad-cycle", archive.document(root))

    nested = []
    for _ in range(40):
        nested = [nested]
    write("bad-too-deep", message({"command": 2, "value": nested}))

    archive = Archive()
    root = archive.dictionary({"command": 1, "value": archive.add(b"\x00\x01")})
    write("bad-data-value", archive.document(root))

    archive = Archive()
    write("bad-root-not-a-dictionary", archive.document(archive.array(["All"])))

    archive = Archive()
    write("bad-archiver", archive.document(archive.dictionary({"command": 0}), archiver="NSArchiver"))
    archive = Archive()
    write("bad-version", archive.document(archive.dictionary({"command": 0}), version=99999))

    archive = Archive()
    document = archive.document(archive.dictionary({"command": 0}))
    del document["$top"]
    write("bad-no-top", document)

    # XML has no UID values: the archiver writes them there as {"CF$UID": n}.
    def xml_form(v):
        if isinstance(v, plistlib.UID):
            return {"CF$UID": v.data}
        if isinstance(v, dict):
            return {k: xml_form(x) for k, x in v.items()}
        if isinstance(v, list):
            return [xml_form(x) for x in v]
        return v
    write("bad-xml", xml_form(message({"command": 0})), fmt=plistlib.FMT_XML)

    whole = plistlib.dumps(message({"command": 2, "value": "All"}), fmt=plistlib.FMT_BINARY)
    with open(os.path.join(HERE, "bad-truncated.bplist"), "wb") as f:
        f.write(whole[: len(whole) // 2])


if __name__ == "__main__":
    good_archives()
    broken_archives()
