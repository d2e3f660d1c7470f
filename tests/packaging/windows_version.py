#!/usr/bin/env python3
"""Reads the version resource back out of Windows programs.

windows_version.py VERSION PROGRAM...

Walks each PE file's resource section to the RT_VERSION resource and
parses VS_VERSIONINFO as Windows lays it out: the fixed part (file and
product version numbers) and the StringFileInfo strings. Both version
numbers and the FileVersion and ProductVersion strings must be VERSION,
ProductName koveta, OriginalFilename the program's file name, and
LegalCopyright must name the licence."""
import os
import struct
import sys

RT_VERSION = 16


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def sections(data):
    if data[:2] != b"MZ":
        fail("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail("no PE signature")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size
    result = []
    for i in range(count):
        name, vsize, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        result.append((rva, max(vsize, raw_size), raw))
    return resource_rva, resource_size, result


def file_offset(rva, table):
    for start, size, raw in table:
        if start <= rva < start + size:
            return raw + rva - start
    fail("RVA %#x is in no section" % rva)


def version_resource(data):
    resource_rva, resource_size, table = sections(data)
    if not resource_rva:
        fail("no resource directory")
    base = file_offset(resource_rva, table)

    def entries(offset):
        named, ids = struct.unpack_from("<12xHH", data, base + offset)
        for i in range(named + ids):
            key, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield key, target

    def first_leaf(target):
        while target & 0x80000000:
            target = next(entries(target & 0x7FFFFFFF))[1]
        rva, size = struct.unpack_from("<II", data, base + target)
        start = file_offset(rva, table)
        return data[start:start + size]

    for key, target in entries(0):
        if key == RT_VERSION:
            return first_leaf(target)
    fail("no RT_VERSION resource")


def read_block(data, offset):
    """One VS_VERSIONINFO-style node: (key, value bytes, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[position:position + value_bytes]
    position = (position + value_bytes + 3) & ~3
    children = []
    while position < end:
        child = read_block(data, position)
        children.append(child)
        position = (child[3] + 3) & ~3
    return key, value, children, end


def read_version(data):
    key, fixed, children, _ = read_block(data, 0)
    if key != "VS_VERSION_INFO":
        fail("root key is %r" % key)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        fail("no VS_FIXEDFILEINFO signature")
    numbers = {
        "file": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
        "product": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF),
    }
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                for name, value, _, _ in table[2]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return numbers, strings


def main():
    version = sys.argv[1]
    expected_numbers = tuple(int(part) for part in version.split(".")) + (0,)
    failures = []
    for program in sys.argv[2:]:
        with open(program, "rb") as f:
            numbers, strings = read_version(version_resource(f.read()))
        name = os.path.basename(program)
        expected = {"FileVersion": version, "ProductVersion": version,
                    "ProductName": "koveta", "OriginalFilename": name}
        for field, value in expected.items():
            if strings.get(field) != value:
                failures.append("%s: %s is %r, not %r" % (name, field, strings.get(field), value))
        for kind, value in numbers.items():
            if value != expected_numbers[:4]:
                failures.append("%s: the fixed %s version is %s" % (name, kind, value))
        if "MIT licence" not in strings.get("LegalCopyright", ""):
            failures.append("%s: LegalCopyright %r names no licence"
                            % (name, strings.get("LegalCopyright")))
        print("%s: %s %s, %s" % (name, strings.get("ProductName"), strings.get("FileVersion"),
                                 strings.get("LegalCopyright")))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("PASS: every program's version resource reads back as %s" % version)


if __name__ == "__main__":
    main()
