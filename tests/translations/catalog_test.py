#!/usr/bin/env python3
"""The English catalog holds every text a person reads, each one translated.

Every Cyrillic text in src/ stands inside USER_TEXT, so lupdate finds it; lupdate run over src/
changes nothing in the committed translations/tessaloon_en.ts (no text new, none gone); and no
entry there is unfinished or empty."""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parents[2]
CATALOG = ROOT / "translations" / "tessaloon_en.ts"
# A string or character literal, or a comment, in the order they come.
TOKEN = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)
MARKED = re.compile(r'USER_TEXT\(\s*"[^"]*"\s*,\s*(?:"(?:\\.|[^"\\\n])*"\s*)+\)')
CYRILLIC = re.compile("[\u0400-\u04ff]")


def without_comments(code):
    return TOKEN.sub(lambda m: m.group(0) if m.group(0)[0] in "\"'" else
                     re.sub(r"[^\n]", " ", m.group(0)), code)


def unmarked_texts():
    found = []
    for source in sorted((ROOT / "src").rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        code = MARKED.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)),
                          without_comments(source.read_text(encoding="utf-8")))
        for number, line in enumerate(code.splitlines(), 1):
            if CYRILLIC.search(line):
                found.append(f"{source.relative_to(ROOT)}:{number}: {line.strip()}")
    return found


def stale_catalog():
    with tempfile.TemporaryDirectory() as folder:
        updated = pathlib.Path(folder) / CATALOG.name
        shutil.copy(CATALOG, updated)
        subprocess.run([ROOT / "tools" / "update-translations.sh", updated], check=True)
        return updated.read_bytes() != CATALOG.read_bytes()


def untranslated():
    found = []
    for context in ET.parse(CATALOG).getroot():
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation.get("type") is not None or not (translation.text or "").strip():
                found.append(f'{context.findtext("name")}: {message.findtext("source")!r}')
    return found


def main():
    failures = [f"not marked with USER_TEXT: {text}" for text in unmarked_texts()]
    if stale_catalog():
        failures.append(f"{CATALOG.relative_to(ROOT)} is behind src/: run tools/update-translations.sh")
    failures += [f"no English for {text}" for text in untranslated()]
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
