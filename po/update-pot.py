#!/usr/bin/env python3
"""Writes po/pizzaiolo.pot from every text the game shows: each Text
component's text in assets/scenes (at least one letter: a digit alone is not
translated), the parent gate's prompt, and the literal
messages the code shows through setMessage("..."), translate("...") or marks with N_("...").
Then merge it into each language:  msgmerge --update --backup=none po/de.po po/pizzaiolo.pot
"""
import glob
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def strip_comments(text):
    # The templates allow // comments on lines of their own.
    return re.sub(r"^\s*//.*$", "", text, flags=re.M)


def messages():
    found = {}  # msgid -> places, in the order first seen

    def add(msgid, place):
        if re.search(r"[^\W\d_]", msgid):
            found.setdefault(msgid, [])
            if place not in found[msgid]:
                found[msgid].append(place)

    def walk(node, place):
        if isinstance(node, dict):
            if node.get("type") == "Text" and isinstance(node.get("text"), str):
                add(node["text"], place)
            if node.get("type") == "ParentGate":
                add(node.get("prompt", ""), place)
            for value in node.values():
                walk(value, place)
        elif isinstance(node, list):
            for value in node:
                walk(value, place)

    for path in sorted(glob.glob(os.path.join(ROOT, "assets/scenes/*.json"))):
        with open(path, encoding="utf-8") as f:
            walk(json.loads(strip_comments(f.read())), os.path.relpath(path, ROOT))
    call = re.compile(r'\b(?:setMessage|translate|N_)\("((?:[^"\\]|\\.)*)"\)')
    for path in sorted(glob.glob(os.path.join(ROOT, "src/**/*.cpp"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            for m in call.finditer(f.read()):
                add(m.group(1).encode().decode("unicode_escape"), os.path.relpath(path, ROOT))
    return found


def quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    out = [
        "# The texts of Pizzaiolo, a pizza-cooking game for children of three to eight.",
        "# Written by po/update-pot.py: do not edit by hand.",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: pizzaiolo\\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        "",
    ]
    for msgid, places in messages().items():
        out.append("#: " + " ".join(p.replace(" ", "_") for p in places))
        if "{a}" in msgid:
            out.append("#. {a} and {b} become two numbers from 11 to 49 in words, in this language")
        out.append("msgid " + quote(msgid))
        out.append('msgstr ""')
        out.append("")
    with open(os.path.join(ROOT, "po/pizzaiolo.pot"), "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
