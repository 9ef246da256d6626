#!/usr/bin/env python3
"""Checks the built updater .exe as Windows will see it: ASLR and DEP marked in the
PE header, only system DLLs imported, the manifest, icon and version
information embedded, with the execution level said explicitly and the version
the build was given in all of them, and a file no larger than players should have
to download for two small files.

    check_updater.py updater.exe VERSION

PeImage, version_info and manifest_version are the release tests' too.
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

# DLLs that every Windows from 7 on carries in its system folder.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll", "comctl32.dll", "shell32.dll"}

IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The whole .exe with the two stand-in payloads of resources/ (about 15 KB of them).
MAX_FILE_SIZE = 300 * 1024


class PeImage:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0", "not a PE image"
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        self.dll_characteristics = struct.unpack_from("<H", data, opt + 70)[0]
        directories = opt + (96 if magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        self.section_sizes = {}
        for i in range(sections):
            s = opt + optional_size + 40 * i
            name, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", data, s)
            self.sections.append((va, max(vsize, rsize), raw))
            self.section_sizes[name.rstrip(b"\0").decode("ascii")] = rsize

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError(f"RVA {rva:#x} is in no section")

    def cstring(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        rva = self.directories[1][0]
        names = []
        while True:
            _, _, _, name, _ = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                return names
            names.append(self.cstring(name))
            rva += 20

    def resources(self, kind):
        """The data of every resource of one type, all names and languages."""
        for _, at, size in self.resource_places(kind):
            yield self.data[at:at + size]

    def named_resources(self, kind):
        """The data of the resources of one type by name: {"SCR2": bytes, ...}, a number for
        a resource named by number; the first language of each."""
        found = {}
        for name, at, size in self.resource_places(kind):
            found.setdefault(name, self.data[at:at + size])
        return found

    def resource_places(self, kind):
        """Where the data of every resource of one type lies in the file: (name, offset,
        size) for each name and language, the name a string or a number."""
        base = self.directories[2][0]

        def entries(rva):
            at = self.offset(base + rva)
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                yield key, target

        def name(key):
            if not key & 0x80000000:
                return key
            at = self.offset(base + (key & 0x7FFFFFFF))
            length = struct.unpack_from("<H", self.data, at)[0]
            return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

        def leaves(target):
            if target & 0x80000000:
                for _, inner in entries(target & 0x7FFFFFFF):
                    yield from leaves(inner)
            else:
                data_rva, size = struct.unpack_from("<II", self.data, self.offset(base + target))
                yield self.offset(data_rva), size

        for key, names in entries(0):
            if key == kind:
                for name_key, languages in entries(names & 0x7FFFFFFF):
                    for at, size in leaves(languages):
                        yield name(name_key), at, size


def version_info(data):
    """An RT_VERSION resource read as Windows reads it: the fixed part's file and product
    versions as four numbers each, and the strings of its string tables by name."""

    def node(at):
        """One block: its key, its value's bytes and its children's offsets."""
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        end = data.index(b"\0\0", at + 6)
        while (end - at) % 2:  # the key's NUL is a whole UTF-16 character
            end = data.index(b"\0\0", end + 1)
        key = data[at + 6:end].decode("utf-16-le")
        value_at = (end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_size]
        children, child = [], (value_at + value_size + 3) & ~3
        while child < at + length:
            children.append(child)
            child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
        return key, value, children

    key, fixed, children = node(0)
    assert key == "VS_VERSION_INFO", key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD, hex(signature)

    def numbers(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child in children:
        name, _, tables = node(child)
        if name != "StringFileInfo":
            continue
        for table in tables:
            for entry in node(table)[2]:
                text_key, text, _ = node(entry)
                strings[text_key] = text.decode("utf-16-le").rstrip("\0")
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), strings


def manifest_version(data):
    """The version of the program's own assembly identity in its manifest."""
    identity = ElementTree.fromstring(data).find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    return identity.get("version")


class UpdaterImage(unittest.TestCase):
    image = None
    version = None

    def test_file_is_at_most_300_kib(self):
        sections = ", ".join(f"{name} {size}" for name, size in self.image.section_sizes.items())
        self.assertLessEqual(len(self.image.data), MAX_FILE_SIZE, f"sections in the file: {sections}")

    def test_aslr_and_dep_are_marked(self):
        flags = self.image.dll_characteristics
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "no dynamic base")
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "not NX compatible")
        self.assertFalse(self.image.characteristics & 0x0001, "relocations were stripped")

    def test_imports_only_system_dlls(self):
        imports = {name.lower() for name in self.image.imports()}
        self.assertTrue(imports)
        self.assertLessEqual(imports, SYSTEM_DLLS)

    def test_manifest_asks_explicitly_for_the_highest_available_level(self):
        manifests = list(self.image.resources(RT_MANIFEST))
        self.assertEqual(len(manifests), 1)
        text = manifests[0].decode("utf-8")
        self.assertIn('requestedExecutionLevel level="highestAvailable"', text)
        self.assertIn("Microsoft.Windows.Common-Controls", text)
        self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", text)
        self.assertNotIn("dpiAware", text)

    def test_icon_is_one_32_by_32_image_with_256_colours(self):
        icons = list(self.image.resources(RT_ICON))
        self.assertEqual(len(icons), 1)
        size, width, height, planes, bits = struct.unpack_from("<IiiHH", icons[0], 0)
        self.assertEqual((width, height // 2, bits), (32, 32, 8))
        self.assertEqual(len(list(self.image.resources(RT_GROUP_ICON))), 1)

    def test_version_information_names_the_maker_and_product_in_japanese(self):
        versions = list(self.image.resources(RT_VERSION))
        self.assertEqual(len(versions), 1)
        text = versions[0].decode("utf-16-le", errors="replace")
        for expected in ("KESTRAVO", "ミルカナード", "Copyright"):
            self.assertIn(expected, text)

    def test_version_information_and_manifest_carry_the_version_the_build_was_given(self):
        (version,) = self.image.resources(RT_VERSION)
        file_version, product_version, strings = version_info(version)
        numbers = tuple(int(n) for n in self.version.split("."))
        self.assertEqual(file_version, numbers)
        self.assertEqual(product_version, numbers)
        self.assertEqual(strings["FileVersion"], self.version)
        self.assertEqual(strings["ProductVersion"], self.version)
        (manifest,) = self.image.resources(RT_MANIFEST)
        self.assertEqual(manifest_version(manifest), self.version)


if __name__ == "__main__":
    with open(sys.argv.pop(1), "rb") as f:
        UpdaterImage.image = PeImage(f.read())
    UpdaterImage.version = sys.argv.pop(1)
    unittest.main(verbosity=2)
