#!/usr/bin/env python3
"""Writes the viewer's dive text files of this folder: small instrument replies framed as the
link window writes them (14 blanks, the reply byte for byte, CR LF), each built to show one
behaviour of the profile reader.

Run it from anywhere: python3 make-viewer-files.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = "\r\n"

HEADER = ("ver= V3.1" + CRLF + "Recint=10" + CRLF + " SN=QK30001234567AB" + CRLF
          + "Start     , 995278354" + CRLF + "Finish     , 995281431" + CRLF
          + "MaxD     , 30.4" + CRLF
          + "Gas 0001, 79, 0, 660, 1" + CRLF + "Gas 0002, 68, 0, 337, 1" + CRLF
          + "Tissue 0001, 140, 14" + CRLF)


def write(name, reply, line_end=CRLF):
    body = reply.replace(CRLF, line_end)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write((" " * 14 + body + CRLF).encode("latin-1"))


# A dive carrying every kind of field: marks, alarms, ceiling, battery, cylinders, cells,
# set point, CO2 and thermistors; the "Profile" line stands alone.
RICH = [
    "0,0,0,21,M0,T18,C0,B312,D200,E190,F45,G46,H47,I70,z100",
    "1,128,1,130,M1,T20,C3,B311,D199,E189,F120,G121,H122,I130,z150,PREDIVE,LOW BATT",
    "2,320,1,128,M0,T19,A455,B310,D198,E188,F119,G118,H117,I130,z200,S10,T11",
    "3,256,2,125,M0,T19,C0,C450,D197,E187,F118,G117,H116,I130,z0,S20,T21,CO2 HIGH",
]
write("rich-dive.txt", HEADER + "Profile" + CRLF + CRLF.join(RICH) + CRLF + "End" + CRLF)

# Three sample lines and no "End": the file ends inside the profile.
THREE = ["0,128,1,130,M0,T20,C0", "1,256,1,131,M0,T20,C0", "2,384,1,132,M0,T20,C0"]
write("no-end.txt", HEADER + "Profile" + CRLF + CRLF.join(THREE) + CRLF)

# "Profile" whose last letter is byte 10,001 of the file: outside the keyword's byte budget.
pad = 10001 - 14 - len(HEADER) - len("Profile")
filler = ""
n = 2
while len(filler) < pad:
    filler += "Tissue %04d, 140, 14" % n + CRLF
    n += 1
filler = filler[:pad - 2] + CRLF if pad >= 2 else filler[:pad]
write("late-profile.txt",
      HEADER + filler + "Profile" + CRLF + CRLF.join(THREE) + CRLF + "End" + CRLF)

# The same three samples with LF line ends: the profile reads as one long line.
LONG = ["%d,128,1,130,M0,T20,C0,B312" % i for i in range(6)]
write("lf-only.txt", HEADER + "Profile" + CRLF + CRLF.join(LONG) + CRLF + "End" + CRLF,
      line_end="\n")

# A whole rebreather dive for the viewer window: a header the importer reads (its byte windows as
# in ../dives), three gases (TX18/45, NX50, oxygen) and 360 samples every 10 s: down to 42 m,
# 20 minutes on the bottom, up with stops at 21, 9, 6 and 3 m, switching to gas 1 at 21 m and to
# gas 2 at 6 m; ceiling, temperature, batteries, cylinders, cells and set point on every sample,
# marks at samples 40 and 200 and a "PO2 HIGH" alarm at sample 300.
def header_line(keyword, value):
    return f"{keyword}     , {value}{CRLF}"


VIEWER_HEADER = ("ver= V3.1" + CRLF + "Recint=10" + CRLF + " SN=QK30001234567AB" + CRLF
                 + header_line("Start", 995278354) + header_line("Finish", 995281954)
                 + header_line("Status", 0) + header_line("Descend prob", 0)
                 + header_line("DAtmos", 1013) + header_line("DStack", 120)
                 + header_line("DUsage", 35) + header_line("MaxD", 42.2)
                 + header_line("OTU", 61) + header_line("HPCylinder", 2345)
                 + "Gas 0001, 37, 45, 600, 1" + CRLF + "Gas 0002, 50, 0, 210, 1" + CRLF
                 + "Gas 0003, 0, 0, 60, 1" + CRLF + "Tissue 0001, 140, 14" + CRLF)


def viewer_depth(i):
    """Depth in metres of sample i."""
    if i < 18:
        return 42.0 * i / 18
    if i < 138:
        return 42.0 + 0.3 * math.sin(i / 7.0)
    plan = [(150, 21.0), (180, 21.0), (190, 9.0), (225, 9.0), (232, 6.0), (290, 6.0),
            (296, 3.0), (350, 3.0), (360, 0.0)]
    t0, d0 = 138, 42.0
    for t1, d1 in plan:
        if i <= t1:
            return d0 + (d1 - d0) * (i - t0) / (t1 - t0)
        t0, d0 = t1, d1
    return 0.0


def viewer_sample(i):
    d = viewer_depth(i)
    gas = 0 if i < 150 else (1 if i < 232 else 2)
    ceiling = 0 if i < 60 else max(0, int(round(min(18.0, (i - 60) * 0.25) - max(0, i - 150) * 0.09)))
    po2 = 70 if d < 3 else 130
    po2 += (i * 7) % 5 - 2
    temp = 22 if d < 5 else (14 if d < 20 else 9)
    fields = [str(i), str(int(round(d / 0.09375))), str(gas), str(po2),
              "M1" if i in (40, 200) else "M0", "T%d" % temp, "C%d" % ceiling,
              "B%d" % (312 - i // 40), "C%d" % (305 - i // 50), "D%d" % (200 - i // 6),
              "E%d" % (190 - i // 10), "F%d" % (po2 + 1), "G%d" % (po2 - 1), "H%d" % po2,
              "I%d" % (70 if d < 3 else 130)]
    if i == 300:
        fields.append("PO2 HIGH")
    return ",".join(fields)


write("viewer-dive.txt", VIEWER_HEADER + "Profile" + CRLF
      + CRLF.join(viewer_sample(i) for i in range(361)) + CRLF + "End" + CRLF)
