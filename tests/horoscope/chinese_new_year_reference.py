#!/usr/bin/python3
"""Chinese new-year dates by the astronomical rule, for the horoscope program's table test.

Prints "year dd.mm" for each year from the first to the last argument. The eleventh month is
the lunar month holding the winter solstice; the new year begins with the second new moon
after its start, or the third when one of the two months between holds no major solar term
(a leap month, as in 2033). Days are counted in Chinese time: UTC+8 from 1929, Beijing mean
time (116°25' E) before.
"""
import datetime
import math
import sys

import ephem


def chinese_day(date):
    moment = ephem.Date(date).datetime()
    offset = datetime.timedelta(hours=8) if moment.year >= 1929 else datetime.timedelta(minutes=116.4167 * 4)
    return (moment + offset).date()


def day_start(day):
    """The moment a Chinese day begins, as an ephem date."""
    offset = datetime.timedelta(hours=8) if day.year >= 1929 else datetime.timedelta(minutes=116.4167 * 4)
    return ephem.Date(datetime.datetime(day.year, day.month, day.day) - offset)


def month_start(new_moon):
    return chinese_day(new_moon)


def eleventh_month(year):
    """Start day and new moon of the month holding the December solstice of `year`."""
    solstice = ephem.next_solstice(ephem.Date("%d/12/1" % year))
    solstice_day = chinese_day(solstice)
    moon = ephem.previous_new_moon(ephem.Date(solstice + 1))
    while chinese_day(moon) > solstice_day:
        moon = ephem.previous_new_moon(moon)
    return moon


def sun_longitude(date):
    return math.degrees(ephem.Ecliptic(ephem.Sun(date), epoch=date).lon)


def holds_major_term(start_day, next_day):
    a = sun_longitude(day_start(start_day))
    b = sun_longitude(day_start(next_day))
    return math.floor(a / 30) != math.floor(b / 30) or (b < a)


def new_year(year):
    moon = eleventh_month(year - 1)
    months = [month_start(moon)]
    end = month_start(eleventh_month(year))
    while months[-1] < end:
        moon = ephem.next_new_moon(ephem.Date(moon + 1))
        months.append(month_start(moon))
    # months[-1] is the next eleventh month; 14 entries mean 13 months, one of them leap.
    leap_first = len(months) == 14 and (not holds_major_term(months[1], months[2]) or
                                        not holds_major_term(months[2], months[3]))
    return months[3] if leap_first else months[2]


for y in range(int(sys.argv[1]), int(sys.argv[2]) + 1):
    print(y, new_year(y).strftime("%d.%m"))
