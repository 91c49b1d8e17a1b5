#!/usr/bin/python3
"""Writes the fitted parts of the horoscope's planet computation, measured against the Swiss
Ephemeris (libswe through ctypes; libswe-dev and swe-basic-data):

    /usr/bin/python3 tools/fit_planet_series.py horoscope

writes two files into the folder given:

OuterPlanetSeries.inc: Chebyshev series of the heliocentric ecliptic x, y, z (mean equinox of date, AU,
true geometric places) of Jupiter, Saturn, Uranus, Neptun and Pluto over the accepted days.

PlanetCorrections.inc: the difference between the Swiss Ephemeris and the program's Kepler orbits from
mean elements (Sun, Merkur, Venus, Mars: heliocentric longitude and radius) and its short
lunar series (Moon: longitude), as periodic terms in the program's own mean angles whose
amplitudes may change linearly and quadratically with time; least squares over random
moments, then every term too small to matter is dropped and the rest fitted again. It also
writes the table of Delta T (seconds) every five years.

Both check the finished computation (light time, nutation) against the Swiss Ephemeris's
apparent geocentric longitudes at moments apart from the fitting ones and fail when a body
is off by more than 0.02 degrees. Only the program carries the results; it never loads the
Swiss Ephemeris itself.
"""
import ctypes
import math
import random
import sys

import numpy

FIRST_DAY = 2378495.5  # 1799-12-31 0h UT
LAST_DAY = 2524594.5   # 2200-01-02 0h UT
EPOCH = 2415020.0      # 1900 January 0.5, where T counts from
LIGHT_DAYS_PER_AU = 0.0057755183
DEGREE = 10
OUTER = [("Jupiter", 5, 100), ("Saturn", 6, 40), ("Uranus", 7, 20), ("Neptun", 8, 20), ("Pluto", 9, 16)]

swe = ctypes.CDLL("libswe.so.2")
swe.swe_set_ephe_path.argtypes = [ctypes.c_char_p]
swe.swe_calc.restype = ctypes.c_int
swe.swe_calc.argtypes = [ctypes.c_double, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_double), ctypes.c_char_p]
swe.swe_calc_ut.restype = ctypes.c_int
swe.swe_calc_ut.argtypes = swe.swe_calc.argtypes
swe.swe_deltat.restype = ctypes.c_double
swe.swe_deltat.argtypes = [ctypes.c_double]
swe.swe_set_ephe_path(b"/usr/share/libswe/ephe")

SEFLG_SWIEPH, SEFLG_HELCTR, SEFLG_TRUEPOS, SEFLG_NONUT, SEFLG_XYZ = 2, 8, 16, 64, 4096
_xx = (ctypes.c_double * 6)()
_err = ctypes.create_string_buffer(256)


def calc(jd_tt, body, flags):
    if swe.swe_calc(jd_tt, body, SEFLG_SWIEPH | flags, _xx, _err) < 0:
        sys.exit("swe_calc: " + _err.value.decode())
    return _xx[0], _xx[1], _xx[2]


def apparent(jd_ut, body):
    if swe.swe_calc_ut(jd_ut, body, SEFLG_SWIEPH, _xx, _err) < 0:
        sys.exit("swe_calc_ut: " + _err.value.decode())
    return _xx[0]


# Delta T every five years from 1795 to 2205, as the program interpolates it.
DELTA_T_YEARS = list(range(1795, 2210, 5))


def julian_day(year, month, day, hours):
    y, mo = (year, month) if month > 2 else (year - 1, month + 12)
    a = math.trunc(y / 100.0)
    b = 2 - a + math.trunc(a / 4.0)
    return math.trunc(365.25 * y) + math.trunc(30.6001 * (mo + 1)) + day + hours / 24.0 + 1720994.5 + b


DELTA_T = [swe.swe_deltat(julian_day(year, 1, 1, 0.0)) * 86400.0 for year in DELTA_T_YEARS]
DELTA_T_FIRST = julian_day(1795, 1, 1, 0.0)
DELTA_T_STEP = 365.2425 * 5


def delta_t_days(jd_ut):
    x = (jd_ut - DELTA_T_FIRST) / DELTA_T_STEP
    i = min(max(int(math.floor(x)), 0), len(DELTA_T) - 2)
    f = x - i
    return (DELTA_T[i] + (DELTA_T[i + 1] - DELTA_T[i]) * f) / 86400.0


def poly(c, t):
    return c[0] + c[1] * t + c[2] * t * t + c[3] * t * t * t


# The program's mean elements of Merkur, Venus and Mars: mean longitude, semi-major axis,
# eccentricity, inclination, node, mean anomaly.
ELEMENTS = {
    1: ((178.179078, 149474.07078, 0.0003011, 0), 0.3870986, (0.20561421, 0.000020463, -0.00000003, 0),
        (7.002881, 0.0018608, -0.0000183, 0), (47.145944, 1.1852083, 0.0001739, 0),
        (102.27938, 149472.51529, 0.000007, 0)),
    2: ((342.767053, 58519.21191, 0.0003097, 0), 0.7233316, (0.00682069, -0.00004774, 0.00000009099999, 0),
        (3.393631, 0.0010058, -0.000001, 0), (75.779647, 0.8998499, 0.00041, 0),
        (212.60322, 58517.80387, 0.001286, 0)),
    3: ((293.737334, 19141.69551, 0.0003107, 0), 1.5236883, (0.09331289, 0.00009206399, -0.000000077, 0),
        (1.850333, -0.000675, 0.0000126, 0), (48.786442, 0.7709917, -0.0000014, -0.00000533),
        (319.51913, 19139.85475, 0.000181, 0)),
}

# The mean angles the planetary terms are built from: mean longitudes of Merkur, Venus, the
# Earth, Mars, Jupiter, Saturn, Uranus, Neptun, and the Moon's elongation D (degrees, T).
PLANET_ANGLES = [(178.179078, 149474.07078), (342.767053, 58519.21191), (99.69668, 36000.76892),
                 (293.737334, 19141.69551), (238.049257, 3036.301986), (266.564377, 1223.509884),
                 (243.49747, 429.863546), (84.957994, 219.885914), (350.737486, 445267.1142)]
# The lunar terms' angles: D, the Sun's mean anomaly M, the Moon's mean anomaly M', its
# argument of latitude F, the node (L' - F) and Venus's long-period argument.
MOON_ANGLES = [(350.737486, 445267.1142), (358.47583, 35999.04975), (296.104608, 477198.8491),
               (11.250889, 483202.0251), (259.183275, -1934.1419), (-12.099, 131.849)]


def kepler(ma_deg, e):
    m = math.radians(ma_deg)
    ea = m
    for _ in range(50):
        step = (ea - e * math.sin(ea) - m) / (1 - e * math.cos(ea))
        ea -= step
        if abs(step) < 1e-14:
            break
    return ea


def planet_base(body, t):
    """Heliocentric longitude (degrees), latitude (radians) and radius of the Kepler orbit."""
    el = ELEMENTS[body]
    e, incl, node = poly(el[2], t), math.radians(poly(el[3], t)), poly(el[4], t)
    l, m = poly(el[0], t), poly(el[5], t)
    ea = kepler(m, e)
    nu = 2 * math.atan(math.sqrt((1 + e) / (1 - e)) * math.tan(ea / 2))
    r = el[1] * (1 - e * math.cos(ea))
    u = math.radians(l - m - node) + nu
    lon = math.degrees(math.atan2(math.cos(incl) * math.sin(u), math.cos(u))) + node
    lat = math.asin(math.sin(u) * math.sin(incl))
    return lon, lat, r


def sun_base(t):
    """Geocentric longitude of the Sun (degrees) and its distance (AU)."""
    mean = 279.69668 + 36000.76892 * t + 0.0003025 * t * t
    ms = 358.47583 + 35999.04975 * t - 0.00015 * t * t - 0.0000033 * t ** 3
    ecc = 0.01675104 - 0.0000418 * t - 0.000000126 * t * t
    ea = kepler(ms, ecc)
    v = math.degrees(2 * math.atan(math.sqrt((1 + ecc) / (1 - ecc)) * math.tan(ea / 2)))
    return mean - ms + v, 1.0000002 * (1 - ecc * math.cos(ea))


def sind(x):
    return math.sin(math.radians(x))


def moon_base(t):
    """The program's 14-term lunar series (degrees)."""
    lm = 270.434164 + 481267.8831 * t
    mm = 296.104608 + 477198.8491 * t
    dm = 350.737486 + 445267.1142 * t
    fm = 11.250889 + 483202.0251 * t
    ms = 358.47583 + 35999.04975 * t
    em = 1.0 - 0.002495 * t - 0.00000752 * t * t
    return (lm + 6.28875 * sind(mm) + 1.274018 * sind(2 * dm - mm) + 0.658309 * sind(2 * dm) +
            0.213616 * sind(2 * mm) - 0.185596 * em * sind(ms) - 0.114336 * sind(2 * fm) +
            0.058793 * sind(2 * dm - 2 * mm) + 0.057212 * em * sind(2 * dm - ms - mm) +
            0.05332 * sind(2 * dm + mm) + 0.045874 * em * sind(2 * dm - ms) + 0.041024 * em * sind(mm - ms) -
            0.034718 * sind(dm) - 0.030465 * em * sind(ms + mm))


def nutation(t):
    """Nutation in longitude (degrees), the short form with four terms."""
    tj = t - 1.0
    omega = 125.04452 - 1934.136261 * tj
    sun = 280.4665 + 36000.7698 * tj
    moon = 218.3165 + 481267.8813 * tj
    return (-17.20 * sind(omega) - 1.32 * sind(2 * sun) - 0.23 * sind(2 * moon) + 0.21 * sind(2 * omega)) / 3600.0


def wrap(d):
    return (d + 180.0) % 360.0 - 180.0


# ---- periodic terms ----

def candidate_planet_arguments(own, others):
    args = set()
    for k in range(1, 5):
        vec = [0] * 9
        vec[own] = k
        args.add(tuple(vec))
    for other in others:
        for i in range(0, 5):
            for j in range(-5, 6):
                if j == 0 or (i == 0 and j < 0):
                    continue
                vec = [0] * 9
                vec[own] = i
                vec[other] = j
                args.add(tuple(vec))
    return sorted(args)


def candidate_moon_arguments():
    args = set()
    for i in range(0, 5):
        for j in range(-2, 3):
            for k in range(-4, 5):
                for l in (-2, 0, 2):
                    vec = (i, j, k, l, 0, 0)
                    if vec == (0,) * 6:
                        continue
                    first = next(v for v in vec if v != 0)
                    if first < 0:
                        continue
                    args.add(vec + (0, 0, 0))
    for extra in ((0, 0, 0, 0, 1, 0), (0, 0, 0, 0, 2, 0), (0, 0, 0, 0, 0, 1)):
        args.add(extra + (0, 0, 0))
    return sorted(args)


def angle_values(angles, t):
    return numpy.array([a + b * t for a, b in angles])


def design(arguments, angle_rows, times, powers):
    """Columns: for each argument sin and cos times T^p for p in powers; the polynomial
    1, T, T^2, T^3 first."""
    args = numpy.array(arguments, dtype=float).reshape(-1, 9)[:, :angle_rows.shape[1]]
    phase = numpy.radians(angle_rows @ args.T)  # samples x arguments
    cols = [times ** p for p in range(4)]
    for p in powers:
        tp = times ** p
        cols.append(numpy.sin(phase) * tp[:, None])
        cols.append(numpy.cos(phase) * tp[:, None])
    blocks = [c[:, None] if c.ndim == 1 else c for c in cols]
    return numpy.hstack(blocks)


def fit_terms(arguments, angles, times, residual, threshold):
    angle_rows = numpy.array([angle_values(angles, t) for t in times])
    a = design(arguments, angle_rows, times, (0, 1))
    solution = numpy.linalg.lstsq(a, residual, rcond=None)[0]
    n = len(arguments)
    s0, c0 = solution[4:4 + n], solution[4 + n:4 + 2 * n]
    s1, c1 = solution[4 + 2 * n:4 + 3 * n], solution[4 + 3 * n:4 + 4 * n]
    amplitude = numpy.maximum(numpy.hypot(s0 - s1, c0 - c1), numpy.hypot(s0 + 3 * s1, c0 + 3 * c1))
    kept = [arguments[i] for i in range(n) if amplitude[i] > threshold]
    print("  %d of %d terms kept, residual up to %.6f" % (len(kept), n, numpy.max(numpy.abs(residual))),
          file=sys.stderr)
    a = design(kept, angle_rows, times, (0, 1, 2))
    solution = numpy.linalg.lstsq(a, residual, rcond=None)[0]
    m = len(kept)
    terms = [((0,) * 9, 0, 0, 0, solution[0], solution[1], solution[2])]
    extra_cube = solution[3]
    for i, arg in enumerate(kept):
        terms.append((arg, solution[4 + i], solution[4 + 2 * m + i], solution[4 + 4 * m + i],
                      solution[4 + m + i], solution[4 + 3 * m + i], solution[4 + 5 * m + i]))
    return terms, extra_cube


def evaluate(terms, cube, angles, t):
    values = angle_values(angles, t)
    total = cube * t ** 3
    for arg, s0, s1, s2, c0, c1, c2 in terms:
        phase = math.radians(sum(m * v for m, v in zip(arg, values)))
        total += (s0 + t * (s1 + t * s2)) * math.sin(phase) + (c0 + t * (c1 + t * c2)) * math.cos(phase)
    return total


def random_days(count, seed):
    rng = random.Random(seed)
    return [FIRST_DAY + (LAST_DAY - FIRST_DAY) * rng.random() for _ in range(count)]


def fit_all_terms(samples):
    days = random_days(samples, 1)
    tts = [d + delta_t_days(d) for d in days]
    times = numpy.array([(d - EPOCH) / 36525.0 for d in tts])
    fitted = {}
    # Sun: geocentric geometric longitude and distance.
    lon_res, rad_res = [], []
    for jd, t in zip(tts, times):
        lon, _, dist = calc(jd, 0, SEFLG_TRUEPOS | SEFLG_NONUT)
        base_lon, base_r = sun_base(t)
        lon_res.append(wrap(lon - base_lon))
        rad_res.append(dist - base_r)
    args = candidate_planet_arguments(2, (1, 3, 4, 5, 8))
    fitted["Sun"] = (fit_terms(args, PLANET_ANGLES, times, numpy.array(lon_res), 0.0002),
                     fit_terms(args, PLANET_ANGLES, times, numpy.array(rad_res), 0.000003))
    # Each planet with the bodies that pull it noticeably.
    for body, name, swe_body, others in ((1, "Mercury", 2, (1, 2, 4)), (2, "Venus", 3, (0, 2, 3, 4)),
                                         (3, "Mars", 4, (1, 2, 4, 5))):
        lon_res, rad_res = [], []
        for jd, t in zip(tts, times):
            lon, _, dist = calc(jd, swe_body, SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_NONUT)
            base_lon, _, base_r = planet_base(body, t)
            lon_res.append(wrap(lon - base_lon))
            rad_res.append(dist - base_r)
        args = candidate_planet_arguments([0, 1, 3][body - 1], others)
        fitted[name] = (fit_terms(args, PLANET_ANGLES, times, numpy.array(lon_res), 0.0002),
                        fit_terms(args, PLANET_ANGLES, times, numpy.array(rad_res), 0.000003))
    moon_res = []
    for jd, t in zip(tts, times):
        lon, _, _ = calc(jd, 1, SEFLG_NONUT)
        moon_res.append(wrap(lon - moon_base(t)))
    fitted["Moon"] = fit_terms(candidate_moon_arguments(), MOON_ANGLES, times, numpy.array(moon_res), 0.0003)
    return fitted


# ---- Chebyshev series ----

def helio_xyz(body, jd_tt):
    x, y, z = calc(jd_tt, body, SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_NONUT | SEFLG_XYZ)
    return x, y, z


def fit_series():
    series = {}
    for name, swe_body, segments in OUTER:
        length = (LAST_DAY - FIRST_DAY) / segments
        rows = []
        count = 3 * (DEGREE + 1)
        nodes = [math.cos(math.pi * (k + 0.5) / count) for k in range(count)]
        for s in range(segments):
            start = FIRST_DAY + s * length
            points = [helio_xyz(swe_body, start + (x + 1) * length / 2) for x in nodes]
            rows.append([numpy.polynomial.chebyshev.chebfit(nodes, [p[c] for p in points], DEGREE)
                         for c in range(3)])
        series[name] = (segments, rows)
    return series


def series_xyz(series, name, jd):
    segments, rows = series[name]
    length = (LAST_DAY - FIRST_DAY) / segments
    s = min(max(int((jd - FIRST_DAY) / length), 0), segments - 1)
    x = 2 * (jd - FIRST_DAY - s * length) / length - 1
    return [numpy.polynomial.chebyshev.chebval(x, c) for c in rows[s]]


# ---- the finished computation, as the program does it ----

class Theory:
    def __init__(self, fitted, series):
        self.fitted, self.series = fitted, series

    def corrected(self, name, t):
        (lt, lc), (rt, rc) = self.fitted[name]
        return evaluate(lt, lc, PLANET_ANGLES, t), evaluate(rt, rc, PLANET_ANGLES, t)

    def earth(self, t):
        lon, r = sun_base(t)
        dl, dr = self.corrected("Sun", t)
        lon, r = math.radians(lon + dl + 180.0), r + dr
        return [r * math.cos(lon), r * math.sin(lon), 0.0]

    def planet(self, body, jd, t):
        if body >= 4:
            return series_xyz(self.series, OUTER[body - 4][0], jd)
        lon, lat, r = planet_base(body, t)
        dl, dr = self.corrected(["Mercury", "Venus", "Mars"][body - 1], t)
        lon, r = math.radians(lon + dl), r + dr
        return [r * math.cos(lat) * math.cos(lon), r * math.cos(lat) * math.sin(lon), r * math.sin(lat)]

    def longitudes(self, jd_ut):
        jd = jd_ut + delta_t_days(jd_ut)
        t = (jd - EPOCH) / 36525.0
        dpsi = nutation(t)
        out = {}
        for body in range(1, 9):
            tau = 0.0
            for _ in range(2):
                tb = t - tau / 36525.0
                p, e = self.planet(body, jd - tau, tb), self.earth(tb)
                d = [p[i] - e[i] for i in range(3)]
                tau = LIGHT_DAYS_PER_AU * math.sqrt(sum(v * v for v in d))
            out[body] = (math.degrees(math.atan2(d[1], d[0])) + dpsi) % 360.0
        e = self.earth(t)
        tau = LIGHT_DAYS_PER_AU * math.hypot(e[0], e[1])
        e = self.earth(t - tau / 36525.0)
        out[9] = (math.degrees(math.atan2(-e[1], -e[0])) + dpsi) % 360.0
        (mt, mc) = self.fitted["Moon"]
        out[10] = (moon_base(t) + evaluate(mt, mc, MOON_ANGLES, t) + dpsi) % 360.0
        return out


SWE_OF_BODY = {1: 2, 2: 3, 3: 4, 4: 5, 5: 6, 6: 7, 7: 8, 8: 9, 9: 0, 10: 1}
NAMES = {1: "Merkur", 2: "Venus", 3: "Mars", 4: "Jupiter", 5: "Saturn", 6: "Uranus", 7: "Neptun", 8: "Pluto",
         9: "Sonne", 10: "Mond"}


def check(theory, count):
    worst = {b: 0.0 for b in NAMES}
    for jd in random_days(count, 2):
        ours = theory.longitudes(jd)
        for body, value in ours.items():
            worst[body] = max(worst[body], abs(wrap(value - apparent(jd, SWE_OF_BODY[body]))))
    for body in NAMES:
        print("%-8s largest difference %.4f degrees" % (NAMES[body], worst[body]), file=sys.stderr)
    if max(worst.values()) > 0.02:
        sys.exit("the fit is not good enough")


def format_terms(name, terms, cube):
    out = ["constexpr PeriodicTerm k%sTerms[] = {" % name]
    for arg, s0, s1, s2, c0, c1, c2 in terms:
        out.append("    {{%s}, %.9e, %.9e, %.9e, %.9e, %.9e, %.9e}," %
                   (", ".join(str(v) for v in arg), s0, s1, s2, c0, c1, c2))
    out.append("};")
    out.append("constexpr double k%sCube = %.9e;" % (name, cube))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    series = fit_series()
    fitted = fit_all_terms(15000)
    check(Theory(fitted, series), 4000)
    out = ["// Generated by tools/fit_planet_series.py; do not edit.",
           "// Chebyshev series (degree %d) of the heliocentric ecliptic x, y, z of date in AU." % DEGREE]
    for name, _, segments in OUTER:
        out.append("constexpr double k%sCoefficients[] = {" % name)
        for row in series[name][1]:
            for c in row:
                out.append("    " + ", ".join("%.10e" % v for v in c) + ",")
        out.append("};")
        out.append("constexpr OuterSeries k%sSeries{%d, k%sCoefficients};" % (name, segments, name))
    with open(folder + "/OuterPlanetSeries.inc", "w") as f:
        f.write("\n".join(out) + "\n")
    out = ["// Generated by tools/fit_planet_series.py; do not edit.",
           "// Delta T in seconds on 1 January of every fifth year from 1795 on."]
    out.append("constexpr double kDeltaTSeconds[] = {")
    for i in range(0, len(DELTA_T), 6):
        out.append("    " + ", ".join("%.3f" % v for v in DELTA_T[i:i + 6]) + ",")
    out.append("};")
    out.append("// Corrections of the Kepler orbits (longitude in degrees, radius in AU) and of the")
    out.append("// short lunar series (degrees): amplitudes of sin and cos as polynomials in T.")
    for name in ("Sun", "Mercury", "Venus", "Mars"):
        (lt, lc), (rt, rc) = fitted[name]
        out += format_terms(name + "Longitude", lt, lc)
        out += format_terms(name + "Radius", rt, rc)
    mt, mc = fitted["Moon"]
    out += format_terms("Moon", mt, mc)
    with open(folder + "/PlanetCorrections.inc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
