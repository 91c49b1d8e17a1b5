#!/usr/bin/python3
"""Writes the binary ".xls" workbooks the spreadsheet tests read (tests/fixtures/)."""
import os
import xlwt

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")


def sheet(book, name, rows):
    ws = book.add_sheet(name)
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is not None:
                ws.write(r, c, value)


FORMATS = [
    ["Visitenkarten 10 Stück", "Visitenkarte", "Zweckform", "C32010", "A4", "A4"],
    ["Etiketten rund", "Etikett", "Müller & Söhne", 4711, "Rund", "Letter"],
    ["Lange Beschreibung " + "x" * 281, "Karte", "Hersteller", 0.5, "A5", None],
]

book = xlwt.Workbook(encoding="utf-8")
sheet(book, "Tabelle1", FORMATS)
sheet(book, "tabela1", [["Text", "Template"], ["Grüße", "Karte's"], ["", "leer"]])
book.save(os.path.join(here, "papierformate.xls"))

book = xlwt.Workbook(encoding="utf-8")
sheet(book, "Tabelle1", [["Beschreibung", "Art", "Hersteller", "Bestellnummer", "Format-Type", "Format"]] + FORMATS[:1])
book.save(os.path.join(here, "papierformate_kopfzeile.xls"))

book = xlwt.Workbook(encoding="utf-8")
sheet(book, "Blatt1", FORMATS[:1])
book.save(os.path.join(here, "papierformate_ohne_tabelle1.xls"))
