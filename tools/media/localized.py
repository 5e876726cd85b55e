"""Reads the language files exactly as the game does, so the build sees what the player will.

The rules mirror the game's loader: lines holding "/*" or "//" are comments, a line needs an "=",
the character just before the first "=" is dropped, spaces and tabs are trimmed, the key loses
its quotes, the value its leading quotes, trailing semicolons and trailing quotes, and the two
characters backslash-n become a line feed. The first definition of a key wins.
"""

# Every key the game looks up; each language file must define all of them.
KEYS = (
    "newgame1", "newgame2", "yes", "no", "backdrop", "backstyle", "dif1", "dif3",
    "playcount", "win", "winper", "heikin", "r_time", "r_btime", "r_move", "r_bmove",
    "alltime", "s_mekuri", "s_deckpos", "left", "right", "s_showtime", "s_showscore",
    "s_automove", "s_sound", "s_usemekurib", "s_reset", "s_app", "changed_dif",
    "resetsuruka", "related", "freecell_name", "spider_name", "t_undo", "t_menu",
    "t_newgame", "t_theme", "t_score", "t_set",
)

FILES = ("Localized_en", "Localized_jp", "Localized_ch")


def is_comment(line):
    return "/*" in line or "//" in line


def parse_entry(line):
    """Returns (key, value) for an entry line, or None for a line the game skips."""
    if is_comment(line) or not line or "=" not in line:
        return None
    e = line.index("=")
    key = line[: max(e - 1, 0)].strip(" \t").strip('"')
    value = line[e + 1 :].strip(" \t").lstrip('"').rstrip(";").rstrip('"')
    return key, value.replace("\\n", "\n")


def parse(text):
    """Returns (table, duplicates, skipped): the pairs, keys defined twice, non-comment lines dropped."""
    table, duplicates, skipped = {}, [], []
    for line in text.split("\n"):
        entry = parse_entry(line)
        if entry is None:
            if line.strip(" \t") and not is_comment(line):
                skipped.append(line)
            continue
        key, value = entry
        if key in table:
            duplicates.append(key)
        else:
            table[key] = value
    return table, duplicates, skipped


def load(path):
    with open(path, "rb") as f:
        return parse(f.read().decode("utf-8"))
