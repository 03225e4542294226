#!/usr/bin/env python3
"""Writes the viewer's dive text files of this folder: small instrument replies framed as the
link window writes them (14 blanks, the reply byte for byte, CR LF), each built to show one
behaviour of the profile reader.

Run it from anywhere: python3 make-viewer-files.py
"""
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
