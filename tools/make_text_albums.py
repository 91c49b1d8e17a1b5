#!/usr/bin/env python3
"""Writes the second text album of the default data set, "Sprüche": short greetings and
verses for cards, some over several lines and some with tabs, as the folder
"Albums/Textbausteine/album1.zip" (packed by the build) with one XML file and one empty
thumbnail per text, and each text as a Windows-1252 file below "texte". The album list
"albums.dat" names both text albums. The output is committed; run this again after
changing it:  tools/make_text_albums.py
"""
import base64
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = os.path.join(os.path.dirname(HERE), "data", "Albums", "Textbausteine")

# (file name, title, lines); a tab inside a line stays a tab.
TEXTS = [
    ("spruch01.txt", "Sonnenschein", ["Für jeden Tag ein bisschen Sonnenschein!"]),
    ("spruch02.txt", "Kleine Freuden", ["Die kleinen Freuden sind es,", "die das Leben bunt machen."]),
    ("spruch03.txt", "Lachen", ["Wer lacht, hat mehr vom Tag."]),
    ("spruch04.txt", "Glück teilen", ["Glück ist das Einzige,", "das sich verdoppelt, wenn man es teilt."]),
    ("spruch05.txt", "Ein Jahr älter", ["Ein Jahr älter,", "ein Jahr klüger", "und kein bisschen leiser!"]),
    ("spruch06.txt", "Kerzen", ["Viele Kerzen auf dem Kuchen", "heißt: viele schöne Jahre gelebt."]),
    ("spruch07.txt", "Gemeinsam", ["Zusammen ist man weniger allein."]),
    ("spruch08.txt", "Zwei Herzen", ["Zwei Herzen,\tein Weg,", "ein ganzes Leben."]),
    ("spruch09.txt", "Ja-Wort", ["Zum Ja-Wort die herzlichsten Glückwünsche", "und alles Liebe für die gemeinsame Zukunft."]),
    ("spruch10.txt", "Neues Zuhause", ["Ein neues Zuhause,", "ein neuer Anfang:", "möge es immer warm und hell sein."]),
    ("spruch11.txt", "Gute Besserung", ["Werde schnell wieder gesund!", "Wir denken an dich."]),
    ("spruch12.txt", "Danke", ["Danke für alles,", "was du für uns getan hast."]),
    ("spruch13.txt", "Winterabend", ["Ein warmer Tee, ein gutes Buch", "und liebe Menschen um sich:", "Was braucht man mehr?"]),
    ("spruch14.txt", "Frohe Festtage", ["Frohe Festtage\tund einen guten Rutsch", "ins neue Jahr!"]),
    ("spruch15.txt", "Neujahr", ["Auf ein neues Jahr voller Gesundheit,", "Mut und Zuversicht."]),
    ("spruch16.txt", "Frühling", ["Der Frühling ist da:", "Zeit für Blumen und neue Pläne."]),
    ("spruch17.txt", "Ostergruß", ["Fröhliche Ostern", "und viel Spaß beim Eiersuchen!"]),
    ("spruch18.txt", "Schulanfang", ["Zum ersten Schultag", "viel Freude beim Lernen", "und viele neue Freunde!"]),
    ("spruch19.txt", "Prüfung", ["Geschafft!", "Herzlichen Glückwunsch zur bestandenen Prüfung."]),
    ("spruch20.txt", "Ruhestand", ["Endlich Zeit für all das,", "wofür bisher keine Zeit war.", "Alles Gute für den Ruhestand!"]),
    ("spruch21.txt", "Geburt", ["Willkommen auf der Welt, kleiner Mensch!"]),
    ("spruch22.txt", "Freundschaft", ["Ein Freund ist jemand,", "der dich kennt und trotzdem mag."]),
    ("spruch23.txt", "Mut", ["Jeder Weg beginnt mit dem ersten Schritt."]),
    ("spruch24.txt", "Einladung", ["Wir feiern!", "Datum:\t", "Ort:\t", "Wir freuen uns auf euch."]),
    ("spruch25.txt", "Gruß aus dem Urlaub", ["Viele Grüße aus dem Urlaub!", "Sonne, Meer und gute Laune."]),
    ("spruch26.txt", "Abschied", ["Auf Wiedersehen heißt:", "Wir sehen uns wieder."]),
]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(path, "wb") as f:
        f.write(data)


def attr(text):
    return (text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;"))


def main():
    folder = os.path.join(BASE, "album1.zip")
    objects = ""
    for name, title, lines in TEXTS:
        text = "\r\n".join(lines)
        raw = text.encode("cp1252")
        write(os.path.join(BASE, "texte", name), raw)
        # Line breaks, tabs and double blanks would not survive an XML attribute.
        if any(c in text for c in "\r\n\t") or "  " in text:
            encoding, value = "base64", base64.b64encode(text.encode("utf-8")).decode("ascii")
        else:
            encoding, value = "", attr(text)
        write(os.path.join(folder, name + "(0).thumb.bmp"), b"")
        write(os.path.join(folder, name + "(0).xml"),
              '<?xml version="1.0" encoding="UTF-8"?>\n<OBJECT><PROPERTIES url="\\texte\\%s" thumbnail="%s(0).thumb.bmp" '
              'title="%s" width="0" height="0" relativepath="true" crc32="%d" encoding="%s" text="%s"/></OBJECT>\n'
              % (name, name, attr(title), zlib.crc32(raw), encoding, value))
        objects += '<OBJECT href="%s(0).xml"/>' % name
    write(os.path.join(folder, "index.xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n<ALBUM><PROPERTY producer="KV" title="Sprüche" '
          'description="Kurze Grüße und Verse für jeden Anlass" userAlbum="false"/><OBJECTS>%s</OBJECTS></ALBUM>\n'
          % objects)
    write(os.path.join(BASE, "albums.dat"),
          '<ALBUMS><ALBUM path="\\album0.zip"/><ALBUM path="\\album1.zip"/></ALBUMS>\n')


if __name__ == "__main__":
    main()
