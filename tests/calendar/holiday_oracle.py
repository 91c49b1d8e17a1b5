#!/usr/bin/python3
"""Dates from outside calendars for the holiday tests, one per line: "<key> YYYY-MM-DD".

  public <Land>      python3-holidays' public holidays of the Land (from 3 October 1990)
  easter             python3-dateutil's Easter Sunday
  gcal <name>        gcal's German special days (carnival, Mother's Day, harvest festival,
                     days of mourning and of the dead, St Nicholas' eve, Advent Sundays)
  summer <start|end> the days Europe/Berlin changes to and from summer time, from zdump
  moon <phase>       python3-ephem's moon phases as Berlin time "YYYY-MM-DDTHH:MM:SS"

Usage: holiday_oracle.py FIRST_YEAR LAST_YEAR KIND...
"""
import datetime
import re
import subprocess
import sys

LAENDER = ["BW", "BY", "BE", "BB", "HB", "HH", "HE", "MV", "NI", "NW", "RP", "SL", "SN", "ST", "SH", "TH"]
MONTHS = {m: i for i, m in enumerate(["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                       "Nov", "Dec"], start=1)}
GCAL_NAMES = {
    "Women's Shrove Day": "weiberfastnacht",
    "Ash Monday": "rosenmontag",
    "Shrove Tuesday/Mardi Gras": "faschingsdienstag",
    "Ash Wednesday": "aschermittwoch",
    "Mother's Day": "muttertag",
    "Thanksgiving Day": "erntedankfest",
    "National Mourning Day": "volkstrauertag",
    "Sunday of the Dead": "totensonntag",
    "St Nicholas' Eve": "nikolausabend",
    "1st Advent": "advent1",
    "2nd Advent": "advent2",
    "3rd Advent": "advent3",
    "4th Advent": "advent4",
}


def public(first, last):
    import holidays
    for land in LAENDER:
        for year in range(first, last + 1):
            for day in sorted(holidays.Germany(prov=land, years=year)):
                if day >= datetime.date(1990, 10, 3):
                    print("public %s %s" % (land, day.isoformat()))


def easter(first, last):
    from dateutil.easter import easter as easter_sunday
    for year in range(first, last + 1):
        print("easter %s" % easter_sunday(year).isoformat())


def gcal(first, last):
    env = {"LANG": "C", "LC_ALL": "C", "PATH": "/usr/bin:/bin"}
    for year in range(first, last + 1):
        lines = []
        for extra in (["-qDE_NW"], ["--christian-holidays"]):
            out = subprocess.run(["gcal", "-Hno"] + extra + ["-n", "-u", str(year)], capture_output=True, text=True,
                                 env=env, check=True).stdout
            lines += out.splitlines()
        for line in lines:
            name = re.sub(r"\s*\(.*", "", line).strip()
            key = GCAL_NAMES.get(name)
            if not key:
                continue
            m = re.search(r"[,:]\s*:?\s*(\d+)\s*:?\s*([A-Z][a-z]{2})[\s<>:]+(\d{4})", line)
            if m:
                day, month = int(m.group(1)), MONTHS[m.group(2)]
            else:
                m = re.search(r"([A-Z][a-z]{2})[\s<>:]+(\d+)(?:st|nd|rd|th)[\s<>:]+(\d{4})", line)
                month, day = MONTHS[m.group(1)], int(m.group(2))
            print("gcal %s %s" % (key, datetime.date(year, month, day).isoformat()))


def summer(first, last):
    out = subprocess.run(["zdump", "-v", "-c", "%d,%d" % (first, last + 1), "Europe/Berlin"], capture_output=True,
                         text=True, check=True).stdout
    for line in out.splitlines():
        # "Europe/Berlin  Sun Mar 30 00:59:59 2008 UT = Sun Mar 30 01:59:59 2008 CET isdst=0 gmtoff=3600"
        m = re.search(r"UT = \w+ (\w+)\s+(\d+) \d\d:\d\d:\d\d (\d+) \w+ isdst=(\d)", line)
        if not m or "59:59" not in line.split("UT =")[0]:
            continue
        # The last second before a change names the day of the change.
        day = datetime.date(int(m.group(3)), MONTHS[m.group(1)], int(m.group(2)))
        print("summer %s %s" % ("start" if m.group(4) == "0" else "end", day.isoformat()))


def moon(first, last):
    import ephem
    from zoneinfo import ZoneInfo
    berlin = ZoneInfo("Europe/Berlin")
    steps = [(ephem.next_new_moon, 0), (ephem.next_first_quarter_moon, 1), (ephem.next_full_moon, 2),
             (ephem.next_last_quarter_moon, 3)]
    start = ephem.Date("%d/1/1" % (first - 1))
    end = datetime.datetime(last + 1, 1, 2, tzinfo=datetime.timezone.utc)
    for step, phase in steps:
        when = start
        while True:
            when = step(when)
            utc = ephem.Date(when).datetime().replace(tzinfo=datetime.timezone.utc)
            if utc > end:
                break
            local = utc.astimezone(berlin)
            if first <= local.year <= last:
                print("moon %d %s" % (phase, local.strftime("%Y-%m-%dT%H:%M:%S")))


if __name__ == "__main__":
    first_year, last_year = int(sys.argv[1]), int(sys.argv[2])
    for kind in sys.argv[3:]:
        globals()[kind](first_year, last_year)
