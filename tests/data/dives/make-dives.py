#!/usr/bin/env python3
"""Writes the dive text files of this folder: instrument replies framed as the link window writes
them (14 blanks, the reply byte for byte, CR LF).

Header lines follow the importer's byte windows: a keyword, five blanks, a comma, a blank and the
value (so the dive list reads the value from the 8th character after the keyword); "Descend prob"
counts " prob" among its eleven characters; the line after "Recint=" starts with a blank, which
the importer reads as part of the Recint line's line end. Lines end with CR LF.

Run it from anywhere: python3 make-dives.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = "\r\n"


def line(keyword, value):
    return f"{keyword}     , {value}{CRLF}"


def header(version="V3.1", recint="10", sn="QK30001234567AB", start=None, finish=None,
           status="0", descend="0", datmos="1013", dstack="120", dusage="35", maxd="45.1",
           otu="27", hp="2345", parts=None):
    """The header lines in the instrument's order; `parts` chooses which appear."""
    lines = {
        "ver": f"ver= {version}{CRLF}",
        "recint": f"Recint={recint}{CRLF}",
        "sn": f"SN={sn}{CRLF}",
        "start": line("Start", start),
        "finish": line("Finish", finish),
        "status": line("Status", status),
        "descend": line("Descend prob", descend),
        "datmos": line("DAtmos", datmos),
        "dstack": line("DStack", dstack),
        "dusage": line("DUsage", dusage),
        "maxd": line("MaxD", maxd),
        "otu": line("OTU", otu),
        "hp": line("HPCylinder", hp),
    }
    order = parts or ["ver", "recint", "sn", "start", "finish", "status", "descend", "datmos",
                      "dstack", "dusage", "maxd", "otu", "hp"]
    out = ""
    for i, name in enumerate(order):
        text = lines[name]
        # The Recint line's window reads two bytes after its CR: the LF and this blank.
        if i > 0 and order[i - 1] == "recint":
            text = " " + text
        out += text
    return out


def gases(rows):
    return "".join(f"Gas {t}, {n2}, {he}, {mod}, {stat}{CRLF}" for t, n2, he, mod, stat in rows)


def tissues(rows):
    return "".join(f"Tissue {t}, {n2}, {he}{CRLF}" for t, n2, he in rows)


def samples(duration, interval, max_depth, gas="10", temp=18):
    """Sample lines: index, depth in 0.09375 m steps, gas, PPO2 x 100, mark, temperature,
    ceiling, battery."""
    out = ""
    n = duration // interval
    for i in range(n + 1):
        t = i * interval
        frac = t / duration
        if frac < 0.08:
            depth = max_depth * frac / 0.08
        elif frac < 0.6:
            depth = max_depth * (1 - 0.15 * math.sin(frac * 9))
        else:
            depth = max_depth * (1 - frac) / 0.4
        raw = int(round(depth / 0.09375))
        ppo2 = int(round((depth / 10 + 1) * 21))
        mark = "M1" if i == n // 2 else "M0"
        out += f"{i},{raw},{gas},{ppo2},{mark},T{temp},C0,B{312 - i // 50}{CRLF}"
    return out


def tissue_set(seed):
    return [(f"{k:04d}", str(100 + (k * 37 + seed) % 400), str((k * 11 + seed) % 90))
            for k in range(1, 17)]


def reply(head, gas_rows, tissue_rows, profile):
    return head + gas_rows + tissue_rows + "Profile" + CRLF + profile + "End" + CRLF


def write(name, body):
    data = (" " * 14 + body + CRLF).encode("latin-1")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


TRIMIX = [("0001", 79, 0, 567, 1), ("0002", 68, 0, 337, 1), ("0003", 37, 45, 677, 1),
          ("0004", 50, 0, 180, 1), ("0005", 0, 0, 60, 0)]
AIR = [("0001", 79, 0, 567, 1)]
NITROX = [("0001", 68, 0, 337, 1), ("0002", 50, 0, 180, 1)]
SHORT_PROFILE = samples(600, 10, 12.0)

# Three sound dives.
write("sound-dive.txt", reply(header(start=995278354, finish=995281431), gases(TRIMIX),
                              tissues(tissue_set(3)), samples(3077, 10, 45.1)))
write("sound-dive-2.txt", reply(header(sn="QK30001234567AB", start=995360405, finish=995362925,
                                       maxd="18.4", otu="4", hp="1980", dusage="36"),
                                gases(AIR), tissues(tissue_set(7)), samples(2520, 10, 18.4)))
write("sound-dive-3.txt", reply(header(recint="5", start=995371200, finish=995374103,
                                       maxd="31", otu="15", hp="2210", dusage="37"),
                                gases(NITROX), tissues(tissue_set(11)), samples(2903, 5, 31.0)))

# Fallbacks.
write("recint-first.txt", reply(header(start=995278354, finish=995281431,
                                       parts=["recint", "sn", "start", "finish", "status",
                                              "descend", "datmos", "dstack", "dusage", "maxd",
                                              "otu", "hp"]),
                                gases(AIR), tissues(tissue_set(1)), SHORT_PROFILE))
write("no-recint.txt", reply(header(start=995278354, finish=995281431,
                                    parts=["ver", "sn", "start", "finish", "status", "descend",
                                           "datmos", "dstack", "dusage", "maxd", "otu", "hp"]),
                             gases(AIR), tissues(tissue_set(1)), SHORT_PROFILE))
write("no-start.txt", reply(header(finish=995281431,
                                   parts=["ver", "recint", "sn", "finish", "status", "descend",
                                          "datmos", "dstack", "dusage", "maxd", "otu", "hp"]),
                            gases(AIR), tissues(tissue_set(1)), SHORT_PROFILE))
write("no-start-finish.txt", reply(header(parts=["ver", "sn", "status", "descend", "datmos",
                                                 "dstack", "dusage", "maxd", "otu", "hp"]),
                                   gases(AIR), tissues(tissue_set(1)), SHORT_PROFILE))

# Refused files.
write("version-missing.txt", reply(header(start=995278354, finish=995281431,
                                          parts=["sn", "start", "finish", "status", "descend",
                                                 "datmos", "dstack", "dusage", "maxd", "otu",
                                                 "hp"]),
                                   gases(AIR), tissues(tissue_set(1)), SHORT_PROFILE))
head = header(start=995278354, finish=995281431)
write("gas-six-values.txt", reply(head, gases(NITROX) + f"Gas 0003, 37, 45, 677, 1, 0{CRLF}",
                                  tissues(tissue_set(1)), SHORT_PROFILE))
write("gas-long-value.txt", reply(head, gases(NITROX) + f"Gas 0003, 37, 45, 6770000000, 1{CRLF}",
                                  tissues(tissue_set(1)), SHORT_PROFILE))
write("tissue-four-values.txt", reply(head, gases(NITROX),
                                      tissues(tissue_set(1)[:2]) + f"Tissue 0003, 112, 4, 5{CRLF}",
                                      SHORT_PROFILE))
write("tissue-long-value.txt", reply(head, gases(NITROX),
                                     tissues(tissue_set(1)[:2]) + f"Tissue 0003, 1120000000, 4{CRLF}",
                                     SHORT_PROFILE))

# A corrupt file: a sound header without its own DUsage and MaxD, then two lines of each whose
# values the importer gathers into one long figure, and the end at once.
write("gathered-figures.txt",
      header(start=995278354, finish=995281431,
             parts=["ver", "recint", "sn", "start", "finish", "status", "descend", "datmos",
                    "dstack"])
      + line("DUsage", "9999999999999999") + line("DUsage", "999999999")
      + line("MaxD", "1234567890123456") + line("MaxD", "78901234") + "End" + CRLF)
