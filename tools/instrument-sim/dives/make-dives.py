#!/usr/bin/env python3
"""Writes the simulated instrument's dives: dive text files as the link window writes them
(14 blanks, the instrument's reply byte for byte, CR LF), which the simulator serves again.

The replies follow the layouts the program reads:
- header lines for the importer's byte windows: a keyword, five blanks, a comma, a blank and
  the value ("Descend prob" counts " prob" among its eleven characters); the line after
  "Recint=" starts with a blank, which the importer reads as part of the Recint line's end;
  the version is at most 7 characters, so that with its CR it passes the version check;
- "Gas" lines of five values: a 4-digit gas type (the gas number the samples use), N2 % and
  He % in 3 digits, the depth limit in tenths of a metre in 4 digits, the state 1 (on) or 0;
- "Tissue" lines of three values: a 4-digit compartment number, its N2 and He loads in at
  most 3 digits;
- samples, one line every "Recint=" seconds from the start to the finish: seconds into the
  dive, depth in 0.09375 m steps, gas number, PPO2 x 100, M mark (M1 marked), T temperature,
  then A filter % x 10 (closed circuit) or C ceiling in metres, then tagged values (B, C
  batteries x 100, D and E cylinder bars, F G H cells x 100, I set point x 100, J ceiling,
  S to Z scrubber thermistors, z CO2 x 100) and alarm texts, which never end in a digit;
- "ver" and "End" only where they start and end the reply, and none of the other texts the
  link watches for ("PPP", "A079", "+++" and the like).

Run it from anywhere: python3 make-dives.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = "\r\n"
DEPTH_STEP = 0.09375   # metres per depth count


def keyword_line(keyword, value):
    return f"{keyword}     , {value}{CRLF}"


def header(version, recint, sn, start, finish, status, descend, datmos, dstack, dusage, maxd,
           otu, hp):
    """dusage: the instrument's minutes of use, this dive included (at most 4 digits)."""
    return (f"ver= {version}{CRLF}"
            f"Recint={recint}{CRLF}"
            f" SN={sn}{CRLF}"
            + keyword_line("Start", start)
            + keyword_line("Finish", finish)
            + keyword_line("Status", status)
            + keyword_line("Descend prob", descend)
            + keyword_line("DAtmos", datmos)
            + keyword_line("DStack", dstack)
            + keyword_line("DUsage", dusage)
            + keyword_line("MaxD", maxd)
            + keyword_line("OTU", otu)
            + keyword_line("HPCylinder", hp))


def gas_lines(gases):
    """gases: (n2, he, depth limit in metres, on)."""
    return "".join(f"Gas {i:04d},{n2:03d},{he:03d},{round(mod * 10):04d},{1 if on else 0}{CRLF}"
                   for i, (n2, he, mod, on) in enumerate(gases))


def tissue_lines(loads):
    """loads: (N2, He) of each compartment."""
    return "".join(f"Tissue {k:04d},{n2:03d},{he:03d}{CRLF}"
                   for k, (n2, he) in enumerate(loads, start=1))


def wobble(t, *periods):
    """A small, repeatable unevenness: the sum of sines of the given periods, -1 to 1."""
    return sum(math.sin(2 * math.pi * t / p + p) for p in periods) / len(periods)


def between(points, t):
    """Linear between (time, value) points."""
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t0 <= t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0) if t1 > t0 else v1
    return points[-1][1]


def counts(depth):
    return max(0, round(depth / DEPTH_STEP))


def ppo2(o2_percent, depth):
    return round(o2_percent * (depth / 10 + 1))


class Dive:
    def __init__(self, start, duration, recint):
        self.start = start
        self.finish = start + duration
        self.duration = duration
        self.recint = recint
        self.lines = []
        self.depths = []

    def times(self):
        return range(0, self.duration + 1, self.recint)

    def add(self, t, depth, fields, alarms=()):
        self.depths.append(counts(depth) * DEPTH_STEP)
        self.lines.append(",".join([str(t), str(counts(depth))] + fields + list(alarms)))

    def max_depth(self):
        return f"{max(self.depths):.1f}"

    def profile(self):
        return "".join(line + CRLF for line in self.lines)


def reply(head, gases, tissues, dive):
    return head + gases + tissues + "Profile" + CRLF + dive.profile() + "End"


def write(name, body):
    for watched in ("PPP", "A079", "+++", "+=+", "+^+", "R0000", "R-001", "Wait.."):
        assert watched not in body, (name, watched)
    assert body.count("End") == 1 and body.count("ver") == 1, name
    data = (" " * 14 + body + CRLF).encode("latin-1")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def reef_morning():
    """A reef dive on nitrox 32 with nitrox 50 for the safety stop: 52:40, about 19 m."""
    dive = Dive(start=1024305120, duration=3160, recint=10)   # Jun/15/2024 09:12:00
    shape = [(0, 0), (120, 12.0), (420, 16.5), (900, 18.56), (1500, 14.0), (2100, 17.0),
             (2460, 12.0), (2520, 12.0), (2560, 5.5), (2700, 5.0), (2940, 5.0), (3150, 0),
             (3160, 0)]
    gases = [(68, 0, 33.8, True), (50, 0, 22.0, True), (79, 0, 56.0, False)]
    tank = 210.0
    for t in dive.times():
        depth = max(0.0, between(shape, t) + (0.4 * wobble(t, 170, 290) if 60 < t < 2400 else 0))
        gas = 1 if t >= 2700 else 0
        o2 = 100 - gases[gas][0] - gases[gas][1]
        tank -= (depth / 10 + 1) * 0.018 * dive.recint if gas == 0 else 0
        alarms = []
        if t <= 10:
            alarms.append("PREDIVE")
        if 2530 <= t <= 2550:
            alarms.append("ASCENT RATE")
        if t == 2700:
            alarms.append("SAFETY STOP")
        mark = "M1" if t in (1210, 2090) else "M0"
        temp = round(27 - min(depth, 18) / 8)
        dive.add(t, depth, [str(gas), str(ppo2(o2, depth)), mark, f"T{temp}", "C0",
                            f"B{298 - t // 1200}", f"D{round(tank)}"], alarms)
    head = header("V3.14", dive.recint, "QK3 00001234 JD", dive.start, dive.finish, 0, 0, 1013,
                  0, 2513, dive.max_depth(), 9, 210)
    tissues = [(round(40 + 45 * math.exp(-k / 5)), 0) for k in range(16)]
    return reply(head, gas_lines(gases), tissue_lines(tissues), dive)


def wreck_deco():
    """A wreck at 42 m on trimix 21/35, with nitrox 50 from 21 m and oxygen from 6 m: 62:30."""
    dive = Dive(start=1024394700, duration=3750, recint=10)   # Jun/16/2024 10:05:00
    shape = [(0, 0), (180, 40.0), (300, 42.2), (900, 41.0), (1200, 42.2), (1500, 39.0),
             (1740, 21.0), (1800, 21.0), (1820, 18.0), (1920, 18.0), (1940, 15.0), (2060, 15.0),
             (2080, 12.0), (2260, 12.0), (2280, 9.0), (2500, 9.0), (2520, 6.0), (3540, 6.0),
             (3560, 3.0), (3720, 3.0), (3750, 0)]
    # The ceiling the instrument computes: it grows on the wreck and clears stop by stop.
    ceiling = [(0, 0), (600, 0), (1500, 18), (1800, 17), (1920, 14), (2060, 11), (2260, 8),
               (2500, 5), (3540, 2), (3720, 0), (3750, 0)]
    gases = [(44, 35, 57.0, True), (50, 0, 22.0, True), (0, 0, 6.0, True), (79, 0, 56.0, False)]
    back, deco = 220.0, 200.0
    for t in dive.times():
        depth = between(shape, t)
        if 2100 <= t <= 2140:
            depth = 9.6   # rose above the ceiling for a moment
        elif 300 < t < 1500:
            depth += 0.5 * wobble(t, 130, 410)
        gas = 2 if t >= 2520 else 1 if t >= 1740 else 0
        o2 = 100 - gases[gas][0] - gases[gas][1]
        if gas == 0:
            back -= (depth / 10 + 1) * 0.02 * dive.recint
        elif gas == 2:
            deco -= (depth / 10 + 1) * 0.012 * dive.recint
        ceil = round(between(ceiling, t))
        alarms = []
        if t <= 10:
            alarms.append("PREDIVE")
        if t == 630:
            alarms.append("DECO")
        if 2100 <= t <= 2140:
            alarms.append("CEILING")
        if t == 2520:
            alarms += ["PPO2 HIGH", "GAS SWITCH"]
        mark = "M1" if t in (420, 1130) else "M0"
        temp = round(22 - 8 * min(1.0, depth / 20))
        dive.add(t, depth, [str(gas), str(ppo2(o2, depth)), mark, f"T{temp}", f"C{ceil}",
                            f"B{301 - t // 1500}", f"D{round(back)}", f"E{round(deco)}"], alarms)
    head = header("V3.14", dive.recint, "QK3 00001234 JD", dive.start, dive.finish, 0, 1, 1011,
                  0, 2576, dive.max_depth(), 48, 220)
    tissues = [(round(55 + 40 * math.exp(-k / 6)), round(30 * math.exp(-k / 4))) for k in range(16)]
    return reply(head, gas_lines(gases), tissue_lines(tissues), dive)


def rebreather():
    """A closed-circuit dive to 35 m on an air diluent, set point 0.70 then 1.30, with a
    bailout drill onto nitrox 50 at 15 m: 78:20. The readings a rebreather gives: three
    oxygen cells, set point, diluent and oxygen cylinders, scrubber filter %, its eight
    thermistors and CO2."""
    dive = Dive(start=1024562400, duration=4700, recint=10)   # Jun/18/2024 08:40:00
    shape = [(0, 0), (60, 6.0), (200, 30.0), (420, 35.1), (1200, 33.0), (1800, 34.0),
             (2280, 30.0), (2520, 21.0), (2700, 18.0), (2880, 15.0), (3300, 15.0), (3360, 12.0),
             (3600, 12.0), (3660, 9.0), (3900, 9.0), (3960, 6.0), (4500, 6.0), (4560, 3.0),
             (4680, 3.0), (4700, 0)]
    ceiling = [(0, 0), (900, 0), (2280, 12), (2880, 11), (3300, 9), (3600, 6), (3900, 4),
               (4500, 2), (4680, 0), (4700, 0)]
    gases = [(79, 0, 56.0, True), (50, 0, 22.0, True), (37, 45, 65.0, False)]
    dil, oxy = 200.0, 200.0
    for t in dive.times():
        depth = between(shape, t)
        if 420 < t < 2280:
            depth += 0.6 * wobble(t, 150, 370)
        bailout = 3000 <= t < 3180
        gas = 1 if bailout else 0
        setpoint = 70 if t < 150 or t > 4690 else 130
        ambient = depth / 10 + 1
        cells = [setpoint + round(2 * wobble(t + 37 * k, 60 + 13 * k, 230)) for k in range(3)]
        if 3700 <= t <= 3760:
            cells[2] -= 12   # cell c lags behind the others
        breathed = ppo2(50, depth) if bailout else round(sum(cells) / 3)
        if not bailout:
            oxy -= 0.011 * dive.recint
            dil -= (0.02 if 60 < t < 420 else 0.002) * ambient * dive.recint
        filt = round(950 - 170 * t / dive.duration)
        # The scrubber's reaction front moves from its first thermistor towards its last.
        front = 1 + 6 * t / dive.duration
        tpm = [round(22 + 14 * math.exp(-((k - front) ** 2) / 2)) if t > 60 else 22
               for k in range(1, 9)]
        co2 = 0 if t < 3900 else 1 if t < 4400 else 2
        alarms = []
        if t <= 10:
            alarms.append("PREDIVE")
        if t == 3000:
            alarms.append("BAILOUT")
        if 3700 <= t <= 3760:
            alarms.append("CELL DIFF")
        mark = "M1" if t in (900, 3000) else "M0"
        temp = round(19 - 6 * min(1.0, depth / 25))
        fields = [str(gas), str(breathed), mark, f"T{temp}", f"A{filt}",
                  f"B{312 - t // 1600}", f"C{622 - t // 1200}", f"D{round(dil)}",
                  f"E{round(oxy)}", f"F{cells[0]}", f"G{cells[1]}", f"H{cells[2]}",
                  f"I{setpoint}", f"J{round(between(ceiling, t))}"]
        fields += [f"{tag}{value}" for tag, value in zip("STUVWXYZ", tpm)]
        fields.append(f"z{co2}")
        dive.add(t, depth, fields, alarms)
    head = header("V3.14", dive.recint, "QK3 00001234 JD", dive.start, dive.finish, 1, 0, 1015,
                  78, 2654, dive.max_depth(), 62, 200)
    tissues = [(round(50 + 42 * math.exp(-k / 7)), 0) for k in range(16)]
    return reply(head, gas_lines(gases), tissue_lines(tissues), dive)


write("dive01-reef-morning.txt", reef_morning())
write("dive02-wreck-deco.txt", wreck_deco())
write("dive03-rebreather.txt", rebreather())
