#!/usr/bin/python3
"""The texts a run of the program shows, looked up as the program looks them up: by catalog entry
(context, source) in the run's language, Russian being the source text itself and English its
translation in translations/tessaloon_en.ts; a pattern's %1 … %9 filled in as src/texts.h's
fill_in does. An entry the catalog lacks, or has no English for, is an error in either language:
the run would check a text the program does not show. A command too, for the shell runs."""

import functools
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

CATALOG = os.path.normpath(os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..",
                                        "translations", "tessaloon_en.ts"))
LANGUAGES = ("ru", "en")
USAGE = """usage: catalog.py LANGUAGE CONTEXT SOURCE [VALUE...]  prints the text (LANGUAGE ru or en)
       catalog.py --run-language                      prints run_language()"""


def run_language():
    """The language a run that can run in either sets as "language" in its config.json:
    $TESSALOON_E2E_LANGUAGE, Russian when unset."""
    language = os.environ.get("TESSALOON_E2E_LANGUAGE", "ru")
    if language not in LANGUAGES:
        raise ValueError(f"TESSALOON_E2E_LANGUAGE is {language!r}, not one of {LANGUAGES}")
    return language


@functools.cache
def _english():
    """The finished translations by (context, source)."""
    translations = {}
    for context in ElementTree.parse(CATALOG).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation.get("type") != "unfinished" and translation.text:
                translations[(name, message.findtext("source"))] = translation.text
    return translations


def text(language, context, source, *values):
    """What a run in language shows for the entry, its %N replaced by the N-th of values."""
    if language not in LANGUAGES:
        raise ValueError(f"no language {language!r}, only {LANGUAGES}")
    english = _english().get((context, source))
    if english is None:
        raise LookupError(f"no finished entry ({context!r}, {source!r}) in {CATALOG}")
    return fill_in(english if language == "en" else source, values)


def fill_in(pattern, values):
    """%1 … %9 replaced by the value at their place; one without a value stays."""
    def value(number):
        index = int(number.group(1)) - 1
        return values[index] if index < len(values) else number.group(0)
    return re.sub(r"%([1-9])", value, pattern)


def main(arguments):
    try:
        if arguments == ["--run-language"]:
            print(run_language())
        elif len(arguments) >= 3:
            print(text(*arguments), end="")
        else:
            sys.exit(USAGE)
    except (LookupError, ValueError) as error:
        sys.exit(f"catalog.py: {error}")


if __name__ == "__main__":
    main(sys.argv[1:])
