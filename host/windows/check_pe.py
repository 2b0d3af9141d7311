#!/usr/bin/env python3
"""Checks what Windows sees of lanxi-orders.exe, read from the PE file itself: a 64-bit GUI
program; the version resource (company, description, product name, versions); the icon group
32512; an embedded manifest with per-monitor DPI awareness, the UTF-8 code page and common
controls 6; and imports of system DLLs only (the C++ runtime linked in, WebView2Loader.dll
loaded at run time, not imported).

    check_pe.py lanxi-orders.exe
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
GUI_SUBSYSTEM = 2
EXPECTED_STRINGS = {
    "CompanyName": "lanxi",
    "FileDescription": "岚溪订单系统",
    "ProductName": "岚溪订单系统",
    "FileVersion": "2.4.33",
    "ProductVersion": "2.4.33",
}
MANIFEST_MUST_HOLD = [
    "<dpiAwareness",
    "PerMonitorV2",
    "<activeCodePage",
    "UTF-8",
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
]
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "oleaut32.dll", "bcrypt.dll",
}


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.machine = machine
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a PE32+ (64-bit) image")
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        count = struct.unpack_from("<I", data, optional + 108)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(count)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"address {rva:#x} outside every section")

    def imports(self):
        rva, size = self.directories[1]
        names = []
        at = self.offset(rva)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if entry == (0, 0, 0, 0, 0):
                return names
            names.append(self.cstring(self.offset(entry[3])))
            at += 20

    def cstring(self, at):
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def resources(self):
        """{(type, id): bytes} for the first language of every resource with a numeric id."""
        base_rva, _ = self.directories[2]
        base = self.offset(base_rva)
        found = {}

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                yield name, target

        for type_id, type_target in entries(base):
            for res_id, res_target in entries(base + (type_target & 0x7FFFFFFF)):
                if res_id & 0x80000000:
                    continue  # named resources are not ours
                _, leaf = next(entries(base + (res_target & 0x7FFFFFFF)))
                data_rva, size = struct.unpack_from("<II", self.data, base + leaf)
                at = self.offset(data_rva)
                found[(type_id, res_id)] = self.data[at:at + size]
        return found


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO resource."""
    strings = {}
    fixed = None

    def walk(at, end, depth):
        nonlocal fixed
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, at)
            if length == 0:
                return
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            if depth == 0:
                fixed = struct.unpack_from("<13I", block, value_at)
                children = (value_at + value_length + 3) & ~3
            elif kind == 1 and depth == 3:
                text = block[value_at:value_at + 2 * value_length].decode("utf-16-le")
                strings[key] = text.rstrip("\0")
                children = at + length
            else:
                children = (value_at + (value_length if kind == 0 else 2 * value_length) + 3) & ~3
            if depth < 3:
                walk(children, at + length, depth + 1)
            at = (at + length + 3) & ~3

    walk(0, len(block), 0)
    return strings, fixed


def main(path):
    with open(path, "rb") as file:
        pe = Pe(file.read())
    problems = []

    def expect(condition, text):
        print(("ok   " if condition else "FAIL ") + text)
        if not condition:
            problems.append(text)

    expect(pe.machine == 0x8664, "x86-64 image")
    expect(pe.subsystem == GUI_SUBSYSTEM, f"GUI subsystem (found {pe.subsystem})")

    resources = pe.resources()
    group = resources.get((RT_GROUP_ICON, 32512))
    expect(group is not None, "icon group 32512")
    if group is not None:
        _, kind, count = struct.unpack_from("<HHH", group, 0)
        members = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
        sizes = sorted({(m[0] or 256) for m in members})
        expect(kind == 1 and count > 0, f"icon group 32512 holds {count} images, sizes {sizes}")
        expect(all((RT_ICON, m[7]) in resources for m in members), "every image of the group present")

    version = resources.get((RT_VERSION, 1))
    expect(version is not None, "version resource")
    if version is not None:
        strings, fixed = version_strings(version)
        for key, value in EXPECTED_STRINGS.items():
            expect(strings.get(key) == value, f"{key} = {value!r} (found {strings.get(key)!r})")
        file_version = (fixed[2] >> 16, fixed[2] & 0xFFFF, fixed[3] >> 16, fixed[3] & 0xFFFF)
        product_version = (fixed[4] >> 16, fixed[4] & 0xFFFF, fixed[5] >> 16, fixed[5] & 0xFFFF)
        expect(fixed[0] == 0xFEEF04BD, "fixed file information signature")
        expect(file_version == (2, 4, 33, 0), f"binary file version {file_version}")
        expect(product_version == (2, 4, 33, 0), f"binary product version {product_version}")

    manifests = [data for (kind, _), data in resources.items() if kind == RT_MANIFEST]
    expect(len(manifests) == 1, f"one embedded manifest (found {len(manifests)})")
    if manifests:
        text = manifests[0].decode("utf-8")
        for needle in MANIFEST_MUST_HOLD:
            expect(needle in text, f"manifest holds {needle}")

    imports = sorted(name.lower() for name in pe.imports())
    foreign = [name for name in imports if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-")]
    expect(not foreign, f"imports system DLLs only: {', '.join(imports)}")

    if problems:
        print(f"{len(problems)} check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
