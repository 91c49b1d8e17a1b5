#!/usr/bin/env python3
"""Writes the texts of the name analysis of Rorevuve into data/Rorevuve/ (Windows-1252, CR LF):
for each key (BE Namenszahl, LW Lebensziel, WE Weg, DE Denken, HA Handeln, WK Wesenskern,
WI Wille, RU Eindruck, NA Naturell, WU Wünsche) its introduction <key>.TXT and the texts
<key>1.TXT .. <key>22.TXT, and <key>0.TXT for DE, HA and NA, whose numbers can be 0.

Each number text joins what the number stands for (written by hand below) with how it acts
in the key's area (one hand-written sentence per key). The output is committed; run again
after changing this: tools/make_horoscope_name_texts.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "data", "Rorevuve")

WORDS = ["Null", "Eins", "Zwei", "Drei", "Vier", "Fünf", "Sechs", "Sieben", "Acht", "Neun", "Zehn", "Elf",
         "Zwölf", "Dreizehn", "Vierzehn", "Fünfzehn", "Sechzehn", "Siebzehn", "Achtzehn", "Neunzehn", "Zwanzig",
         "Einundzwanzig", "Zweiundzwanzig"]

# What each number stands for, and its theme as nouns without article.
NUMBERS = {
    0: ("Die Null steht für das Offene und Unbestimmte: Sie legt nichts fest und lässt Raum für das, was "
        "andere Zahlen Ihres Namens mitbringen.", "Offenheit und Unvoreingenommenheit"),
    1: ("Die Eins steht für Energie, Macht und Wille: für den Anfang, den Mut zur eigenen Entscheidung und die "
        "Kraft, etwas in Gang zu setzen.", "Tatkraft und Führung"),
    2: ("Die Zwei steht für Studien, Erfahrung und Wissen: für das geduldige Sammeln von Kenntnissen und die "
        "Freude daran, Dinge zu verstehen.", "Wissen und Erfahrung"),
    3: ("Die Drei steht für Gemeinschaft und Kommunikation: für das Gespräch, den Austausch von Ideen und die "
        "Freude an anderen Menschen.", "Austausch und Gemeinschaft"),
    4: ("Die Vier steht für Arbeit und die praktische Tat: für Ordnung, Fleiß und das, was man mit eigenen "
        "Händen schafft.", "Arbeit und Beständigkeit"),
    5: ("Die Fünf steht für Religion, Hilfe für andere und Heilung: für Mitgefühl und den Wunsch, das Leid "
        "anderer zu lindern.", "Hilfsbereitschaft und Heilung"),
    6: ("Die Sechs steht für Forschung, Prüfung und Kritik: für den genauen Blick, der nichts ungeprüft "
        "übernimmt.", "Forschung und Genauigkeit"),
    7: ("Die Sieben steht für Selbstüberwindung und den Sieg über Widerstände: für die Kraft, an Hindernissen "
        "zu wachsen.", "Selbstüberwindung und Erfolg"),
    8: ("Die Acht steht für Gesundheit, Recht und Ordnung: für das Gleichgewicht von Körper und Seele und für "
        "einen klaren Sinn für Gerechtigkeit.", "Gerechtigkeit und Ausgewogenheit"),
    9: ("Die Neun steht für Weisheit, Geisteswissenschaft und Einsicht: für das Nachdenken über den Sinn der "
        "Dinge.", "Weisheit und Einsicht"),
    10: ("Die Zehn steht für Veränderung, Weiterentwicklung und Reform: für den Mut, Altes zu verbessern und "
         "Neues zu wagen.", "Wandel und Erneuerung"),
    11: ("Die Elf steht für Gespür und Geistigkeit: für Intuition und ein feines Empfinden für das, was "
         "zwischen den Zeilen liegt.", "Intuition und Feingefühl"),
    12: ("Die Zwölf steht für Opfer und Verzicht: für die Bereitschaft, eigene Wünsche für etwas Größeres "
         "zurückzustellen.", "Hingabe und Verzicht"),
    13: ("Die Dreizehn steht für Abschied und Neubeginn: für das Loslassen, das Platz für tiefere Einsichten "
         "schafft.", "Abschied und Neubeginn"),
    14: ("Die Vierzehn steht für Disziplin und Vorbildfunktion: für Menschen, die vorangehen und anderen den "
         "Weg zeigen.", "Disziplin und Vorbild"),
    15: ("Die Fünfzehn steht für Einfluss durch Sachkunde: für Wirkung, die aus Können und Wissen erwächst.",
         "Sachkunde und Einfluss"),
    16: ("Die Sechzehn steht für Lernen, Einweihung und Schwierigkeiten: für Prüfungen, an denen man reift.",
         "Lernen und Bewährung"),
    17: ("Die Siebzehn steht für Beistand, Idealismus und Wahrheitsliebe: für Menschen, die anderen zur Seite "
         "stehen und zu ihren Überzeugungen halten.", "Beistand und Wahrheitsliebe"),
    18: ("Die Achtzehn steht für Gefahr, Krankheit und Unrecht: Sie mahnt zur Vorsicht und lehrt, sich und "
         "andere zu schützen.", "Vorsicht und Schutz"),
    19: ("Die Neunzehn steht für Glück, Harmonie und Fröhlichkeit: für ein heiteres Gemüt, das Licht in den "
         "Alltag bringt.", "Glück und Harmonie"),
    20: ("Die Zwanzig steht für Wiedergeburt und Wiederbegegnung: für Menschen und Themen, die im Leben "
         "zurückkehren.", "Wiederbegegnung und Erinnerung"),
    21: ("Die Einundzwanzig steht für Chancen auf Erfolg und Fortschritt: für offene Türen, durch die man nur "
         "gehen muss.", "Erfolg und Fortschritt"),
    22: ("Die Zweiundzwanzig steht für Fantasie und mediale Begabung: für innere Bilder und Eingebungen, die "
         "anderen verborgen bleiben.", "Fantasie und Eingebung"),
}

# Per key: the introduction and how a number acts in that area ({w} the number's word, {f} its theme).
KEYS = {
    "BE": ("Die Namenszahl fasst den Wert aller Buchstaben Ihres Namens zusammen. Sie zeigt, welche Kraft Ihr "
           "Name in sich trägt und wie er auf Sie und Ihre Umgebung wirkt.",
           "Als Namenszahl prägt die {w} Ihr ganzes Auftreten: Andere verbinden Sie mit {f}, oft schon bevor "
           "sie Sie näher kennen."),
    "LW": ("Das Lebensziel zeigt, wohin Ihr Name Sie auf lange Sicht führt: die Aufgabe, an der Sie wachsen "
           "und in der Sie Erfüllung finden.",
           "Als Lebensziel zeigt die {w}, wohin Sie streben: Erfüllung finden Sie dort, wo es um {f} geht."),
    "WE": ("Der Weg beschreibt, auf welche Weise Sie Ihr Lebensziel erreichen: die Mittel und Umwege, die Ihr "
           "Name Ihnen mitgibt.",
           "Als Zahl Ihres Weges beschreibt die {w}, wie Sie vorankommen: Schritt für Schritt über {f}."),
    "DE": ("Das Denken ergibt sich aus dem Buchstaben nach der Mitte Ihres Namens. Es zeigt, wie Sie Dinge "
           "betrachten, abwägen und beurteilen.",
           "In Ihrem Denken wirkt die {w}: Ihre Gedanken kreisen gern um {f}, und danach richten Sie Ihr "
           "Urteil."),
    "HA": ("Das Handeln ergibt sich aus dem Buchstaben vor der Mitte Ihres Namens. Es zeigt, wie Sie "
           "Entschlüsse in die Tat umsetzen.",
           "In Ihrem Handeln wirkt die {w}: Wenn Sie zupacken, geht es Ihnen um {f}."),
    "WK": ("Der Wesenskern liegt in der Mitte Ihres Namens. Er zeigt, was Sie im Innersten ausmacht, auch "
           "wenn andere es nicht sofort sehen.",
           "Im Kern Ihres Wesens steht die {w}: Ganz innen bewegt Sie die Sehnsucht nach {f}."),
    "WI": ("Der Wille ergibt sich aus der Wurzel Ihrer Namenszahl. Er zeigt, woran Sie festhalten und wofür "
           "Sie sich einsetzen.",
           "Ihr Wille trägt die Zahl {w}: Wofür Sie sich entscheiden, hat fast immer mit {f} zu tun."),
    "RU": ("Der Eindruck ergibt sich aus den Selbstlauten Ihres Namens. Er zeigt, wie Sie auf andere wirken, "
           "wenn diese Ihnen zum ersten Mal begegnen.",
           "Den Eindruck, den Sie machen, bestimmt die {w}: Wer Ihnen begegnet, spürt bei Ihnen {f}."),
    "NA": ("Das Naturell verbindet Ihr Denken und Ihr Handeln. Es zeigt Ihre natürliche Art, mit dem Leben "
           "umzugehen.",
           "Ihr Naturell trägt die {w}: Von Natur aus neigen Sie zu {f}."),
    "WU": ("Die Wünsche ergeben sich aus dem Abstand zwischen Namenszahl und Eindruck. Sie zeigen, wonach Sie "
           "sich insgeheim sehnen.",
           "Ihre Wünsche zeigt die {w}: Insgeheim sehnen Sie sich nach {f}."),
}

# Keys whose number can be 0 (a name without the letter the number comes from).
WITH_ZERO = {"DE", "HA", "NA"}


def write_lines(name, lines):
    with open(os.path.join(OUT, name), "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")


def main():
    for key, (introduction, acts) in KEYS.items():
        write_lines(key + ".TXT", [introduction])
        for number in range(0 if key in WITH_ZERO else 1, 23):
            nature, theme = NUMBERS[number]
            write_lines(f"{key}{number}.TXT", [nature + " " + acts.format(w=WORDS[number], f=theme)])


if __name__ == "__main__":
    main()
