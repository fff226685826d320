#!/usr/bin/env python3
"""Prints a Windows version record (a VS_VERSIONINFO resource, as
`wrestool -x --raw` writes it) as lines a test can compare:
  file 1.0.0.0 / product 1.0.0.0 / type 1 / os 0x4 / flags 0x0
  (type 1: an application; os 0x4: 32-bit Windows)
  table 041203B5
  FileVersion=1.0.0.0 ...
  translation 0x0412 949
Usage: windows_version_record.py RECORD.bin"""
import struct
import sys


def blocks(data, start, end):
    """The child blocks of a version record between start and end: each is
    (length, value length, type, key, value offset, end)."""
    offset = start
    while offset + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = data.index(b"\0\0", offset + 6)
        while (key_end - offset - 6) % 2:
            key_end = data.index(b"\0\0", key_end + 1)
        key = data[offset + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        yield length, value_length, kind, key, value, offset + length
        offset = (offset + length + 3) & ~3


def version(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def main():
    data = open(sys.argv[1], "rb").read()
    (_, value_length, _, key, value, end), = list(blocks(data, 0, len(data)))[:1]
    assert key == "VS_VERSION_INFO", key
    fixed = struct.unpack_from("<13I", data, value)
    assert fixed[0] == 0xFEEF04BD, hex(fixed[0])
    print(f"file {version(fixed[2], fixed[3])} / product {version(fixed[4], fixed[5])} / "
          f"type {fixed[9]} / os {fixed[8]:#x} / flags {fixed[7]:#x}")
    for _, _, _, key, child, child_end in blocks(data, (value + value_length + 3) & ~3, end):
        if key == "StringFileInfo":
            for _, _, _, table, strings, table_end in blocks(data, child, child_end):
                print(f"table {table}")
                for _, length, _, name, text, _ in blocks(data, strings, table_end):
                    chars = data[text:text + 2 * length].decode("utf-16-le").rstrip("\0")
                    print(f"{name}={chars}")
        elif key == "VarFileInfo":
            for _, length, _, name, pairs, _ in blocks(data, child, child_end):
                for i in range(0, length, 4):
                    language, code_page = struct.unpack_from("<HH", data, pairs + i)
                    print(f"translation {language:#06x} {code_page}")


main()
