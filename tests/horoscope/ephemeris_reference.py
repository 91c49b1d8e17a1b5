#!/usr/bin/python3
"""Reference longitudes and Koch house cusps for the horoscope comparison test.

Reads lines "id year month day ut_hours latitude east_longitude" from standard input and
prints for each one line: id, the ten bodies in the chart's order (Merkur, Venus, Mars,
Jupiter, Saturn, Uranus, Neptun, Pluto, Sonne, Mond) from PyEphem, the same ten from the
Swiss Ephemeris, the twelve Koch cusps from the Swiss Ephemeris, and the twelve Koch cusps
again without nutation (mean equinox and obliquity, as the chart's theory counts); degrees.
"""
import ctypes
import math
import sys

import ephem

swe = ctypes.CDLL("libswe.so.2")
swe.swe_set_ephe_path.argtypes = [ctypes.c_char_p]
swe.swe_julday.restype = ctypes.c_double
swe.swe_julday.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_double, ctypes.c_int]
swe.swe_calc_ut.restype = ctypes.c_int
swe.swe_calc_ut.argtypes = [ctypes.c_double, ctypes.c_int, ctypes.c_int,
                            ctypes.POINTER(ctypes.c_double), ctypes.c_char_p]
swe.swe_houses_ex.restype = ctypes.c_int
swe.swe_houses_ex.argtypes = [ctypes.c_double, ctypes.c_int, ctypes.c_double, ctypes.c_double, ctypes.c_int,
                              ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_double)]
swe.swe_set_ephe_path(b"/usr/share/libswe/ephe")

SE_GREG_CAL = 1
SEFLG_SWIEPH = 2
SEFLG_NONUT = 64
# Swiss Ephemeris body numbers in the chart's order.
SWE_BODIES = [2, 3, 4, 5, 6, 7, 8, 9, 0, 1]
EPHEM_BODIES = [ephem.Mercury, ephem.Venus, ephem.Mars, ephem.Jupiter, ephem.Saturn,
                ephem.Uranus, ephem.Neptune, ephem.Pluto, ephem.Sun, ephem.Moon]
# PyEphem counts days from 1899 December 31, 12 h.
EPHEM_EPOCH_JD = 2415020.0


def main():
    xx = (ctypes.c_double * 6)()
    serr = ctypes.create_string_buffer(256)
    cusps = (ctypes.c_double * 13)()
    ascmc = (ctypes.c_double * 10)()
    bodies = [make() for make in EPHEM_BODIES]
    out = []
    for line in sys.stdin:
        fields = line.split()
        if len(fields) != 7:
            continue
        ident = fields[0]
        year, month, day = int(fields[1]), int(fields[2]), int(fields[3])
        hours, latitude, longitude = float(fields[4]), float(fields[5]), float(fields[6])
        jd = swe.swe_julday(year, month, day, hours, SE_GREG_CAL)
        date = ephem.Date(jd - EPHEM_EPOCH_JD)
        row = [ident]
        for body in bodies:
            body.compute(date, epoch=date)
            row.append("%.6f" % math.degrees(ephem.Ecliptic(body, epoch=date).lon))
        for number in SWE_BODIES:
            if swe.swe_calc_ut(jd, number, SEFLG_SWIEPH, xx, serr) < 0:
                sys.exit("swe_calc_ut: " + serr.value.decode())
            row.append("%.6f" % xx[0])
        for flags in (0, SEFLG_NONUT):
            if swe.swe_houses_ex(jd, flags, latitude, longitude, ord("K"), cusps, ascmc) < 0:
                sys.exit("swe_houses_ex failed for " + ident)
            row.extend("%.6f" % cusps[k] for k in range(1, 13))
        out.append(" ".join(row))
    print("\n".join(out))


main()
