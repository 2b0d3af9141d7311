#!/usr/bin/env python3
"""Checks our WebView2 COM declarations against the interface table of the WebView2 SDK.

usage: check_interfaces.py HEADER TABLE.json

For every interface HEADER declares: the name is in the table, its IID (where declared) is the
table's, and its slots - its bases' first, IUnknown's three at the start - are the table's in
vtable order up to the last slot declared ("unused_NAME" holds the place of NAME).
"""
import json
import re
import sys

UNKNOWN = ["QueryInterface", "AddRef", "Release"]


def declared(header):
    text = open(header, encoding="utf-8").read()
    interfaces = {}
    for match in re.finditer(r"^struct (\w+) : (\w+) \{(?:\};|(.*?)^\};)", text, re.S | re.M):
        name, base, body = match.group(1), match.group(2), match.group(3) or ""
        iid = None
        found = re.search(r"static constexpr IID iid = \{\s*0x(\w+), 0x(\w+), 0x(\w+), "
                          r"\{0x(\w+), 0x(\w+), ((?:0x\w+, ){5}0x\w+)\}\};", body)
        if found:
            tail = "".join(part.strip()[2:] for part in found.group(6).split(","))
            iid = "-".join([found.group(1).rjust(8, "0"), found.group(2).rjust(4, "0"),
                            found.group(3).rjust(4, "0"),
                            found.group(4).rjust(2, "0") + found.group(5).rjust(2, "0"), tail])
        methods = [m.removeprefix("unused_")
                   for m in re.findall(r"virtual\s[^;]*?\b(\w+)\s*\(", body)]
        interfaces[name] = {"base": base, "iid": iid, "methods": methods}
    return interfaces


def slots(name, lookup):
    if name == "IUnknown":
        return list(UNKNOWN)
    entry = lookup(name)
    return slots(entry["base"], lookup) + entry["methods"]


def main():
    ours = declared(sys.argv[1])
    table = json.load(open(sys.argv[2], encoding="utf-8"))["interfaces"]
    problems = []
    for name, entry in ours.items():
        if name not in table:
            problems.append(f"{name}: not in the table")
            continue
        if entry["iid"] is not None and entry["iid"].lower() != table[name]["iid"].lower():
            problems.append(f"{name}: IID {entry['iid']}, the table has {table[name]['iid']}")
        try:
            mine = slots(name, lambda n: ours[n])
        except KeyError as missing:
            problems.append(f"{name}: base {missing} is not declared")
            continue
        theirs = slots(name, lambda n: table[n])
        for slot, method in enumerate(mine):
            expected = theirs[slot] if slot < len(theirs) else "(no such slot)"
            if method != expected:
                problems.append(f"{name}: slot {slot} is {method}, the table has {expected}")
                break
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{len(ours)} interfaces match the table")


main()
