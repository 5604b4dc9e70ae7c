#!/usr/bin/python3
"""Makes the printed documents' font from the system's DejaVu Sans.

    /usr/bin/python3 fonts/print/make_print_font.py   (needs python3-fonttools)

Printed documents and PDFs embed every font they use whole, so they use this
font: DejaVu Sans and DejaVu Sans Bold cut down to the characters of French
and Arabic documents (Latin, Arabic with its shaping forms, punctuation,
currency signs), renamed "Korvel Print Sans". The hinting stays: without it
WebKit spaces small print out and a PDF's text reads back with gaps. Latin
letters are never joined into ligatures (fi, fl, ffi...): a PDF's text names
each glyph by the one character the font maps to it, so "fichier" drawn with
the fi glyph would read back with "ﬁ" (or nothing) in place of its letters.
The output is committed beside this script, so building the program needs
none of this.
"""
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = Path("/usr/share/fonts/truetype/dejavu")
HERE = Path(__file__).resolve().parent
FAMILY = "Korvel Print Sans"

FACES = {
    "DejaVuSans.ttf": ("KorvelPrintSans-Regular.ttf", "Regular"),
    "DejaVuSans-Bold.ttf": ("KorvelPrintSans-Bold.ttf", "Bold"),
}

# Latin with its accents and the ligature characters (ﬁ, ﬂ... typed as
# such), Arabic with its presentation forms (a PDF's text layer names shaped
# Arabic letters by them), punctuation, bidirectional marks, currency and
# letter-like signs.
UNICODES = (
    "U+0020-007E,U+00A0-024F,U+0300-036F,U+FB00-FB06,"
    "U+0600-06FF,U+FB50-FDFF,U+FE70-FEFF,"
    "U+2000-206F,U+20A0-20CF,U+2116,U+2122,U+2212,U+25CC,U+FFFD"
)


def rename(font: TTFont, style: str) -> None:
    postscript = FAMILY.replace(" ", "") + "-" + style
    names = {1: FAMILY, 2: style, 3: postscript, 4: f"{FAMILY} {style}", 6: postscript}
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]
    font["name"].names = [r for r in font["name"].names if r.nameID not in (16, 17)]


def without_latin_ligatures(font: TTFont) -> None:
    """Takes the standard ligatures out of the Latin script's features (the
    subsetter then drops their lookup). Arabic keeps its own, lam-alef among
    them: they hang under the Arabic script's features."""
    gsub = font["GSUB"].table
    tags = [record.FeatureTag for record in gsub.FeatureList.FeatureRecord]
    for script in gsub.ScriptList.ScriptRecord:
        if script.ScriptTag != "latn":
            continue
        systems = [script.Script.DefaultLangSys] + [r.LangSys for r in script.Script.LangSysRecord]
        for system in filter(None, systems):
            system.FeatureIndex = [i for i in system.FeatureIndex if tags[i] != "liga"]
            system.FeatureCount = len(system.FeatureIndex)


def main() -> None:
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    options.drop_tables += ["MATH", "FFTM"]
    for source, (target, style) in FACES.items():
        font = TTFont(SOURCE / source, recalcTimestamp=False)
        without_latin_ligatures(font)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=subset.parse_unicodes(UNICODES))
        subsetter.subset(font)
        rename(font, style)
        font.save(HERE / target)
        print(target, (HERE / target).stat().st_size, "bytes")


if __name__ == "__main__":
    main()
