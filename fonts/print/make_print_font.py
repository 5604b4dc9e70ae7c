#!/usr/bin/python3
"""Makes the printed documents' font from the system's DejaVu Sans.

    /usr/bin/python3 fonts/print/make_print_font.py   (needs python3-fonttools)

Printed documents and PDFs embed every font they use whole, so they use this
font: DejaVu Sans and DejaVu Sans Bold cut down to the characters of French
and Arabic documents (Latin, Arabic with its shaping forms, punctuation,
currency signs) and the signs common in product names (Greek, arrows,
mathematical operators, super- and subscripts, check marks), renamed
"Korvel Print Sans". The hinting stays: without it WebKit spaces small print
out and a PDF's text reads back with gaps.

A PDF's text names each glyph by the one character the font maps to it: a
glyph drawn for several characters reads back as that one, or as nothing when
none maps to it. Latin letters are therefore never joined into ligatures (fi,
fl, ffi...), or "fichier" drawn with the fi glyph would read back with "ﬁ" in
place of its letters. Arabic keeps a shadda and its vowel in one glyph, which
is mapped from Unicode's character for the pair.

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
# letter-like signs; then Greek, super- and subscripts, arrows, mathematical
# operators, and a few units, fractions, shapes and check marks: ℃ ℉ ℓ Ω ℮,
# ⅓ ⅔ ⅛ ⅜ ⅝ ⅞, ⌀, ■ □ ▪ ▫ ▲ △ ▶ ▼ ▽ ◀ ◆ ◇ ○ ●, ★ ☆, ☐ ☑ ☒, ✓ ✔ ✕ ✖ ✗ ✘.
UNICODES = (
    "U+0020-007E,U+00A0-024F,U+0300-036F,U+FB00-FB06,"
    "U+0600-06FF,U+FB50-FDFF,U+FE70-FEFF,"
    "U+2000-206F,U+20A0-20CF,U+2116,U+2122,U+25CC,U+FFFD,"
    "U+0370-03FF,U+2070-209F,U+2190-21FF,U+2200-22FF,"
    "U+2103,U+2109,U+2113,U+2126,U+212E,U+2153-2154,U+215B-215E,U+2300,"
    "U+25A0-25A1,U+25AA-25AB,U+25B2-25B3,U+25B6,U+25BC-25BD,U+25C0,U+25C6-25C7,U+25CB,U+25CF,"
    "U+2605-2606,U+2610-2612,U+2713-2718"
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


# Unicode's characters for a shadda joined with its vowel, in the medial
# form (NFKC writes each as a tatweel, the vowel and the shadda).
JOINED_MARKS = {
    (0x0651, 0x064E): 0xFCF2,  # shadda with fatha
    (0x0651, 0x064F): 0xFCF3,  # shadda with damma
    (0x0651, 0x0650): 0xFCF4,  # shadda with kasra
}


def joined_marks_named(font: TTFont) -> None:
    """Maps the glyph that stacks a shadda and its vowel from Unicode's
    character for the pair, so that the pair reads back instead of nothing.
    The glyph stays: WebKit draws each mark at its glyph's own height (it
    drops the font's vertical mark positions), so apart the vowel would lie
    over the shadda. A shadda with a tanween and a hamza with its vowel have
    no such character: their joined glyphs still read back as nothing."""
    cmap = font.getBestCmap()
    joined = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            for first, ligatures in getattr(table, "ligatures", {}).items():
                for ligature in ligatures:
                    joined[frozenset([first, *ligature.Component])] = ligature.LigGlyph
    for marks, code in JOINED_MARKS.items():
        glyph = joined[frozenset(cmap[mark] for mark in marks)]
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = glyph


def main() -> None:
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    options.drop_tables += ["MATH", "FFTM"]
    for source, (target, style) in FACES.items():
        font = TTFont(SOURCE / source, recalcTimestamp=False)
        without_latin_ligatures(font)
        joined_marks_named(font)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=subset.parse_unicodes(UNICODES))
        subsetter.subset(font)
        rename(font, style)
        font.save(HERE / target)
        print(target, (HERE / target).stat().st_size, "bytes")


if __name__ == "__main__":
    main()
