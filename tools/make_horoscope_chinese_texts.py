#!/usr/bin/env python3
"""Writes the texts of the Chinese horoscope of Rorevuve into data/Rorevuve/ (Windows-1252,
CR LF):

- CHALLG.TXT, CHJAHR.TXT, CHTAG.TXT, CHASZ.TXT: the introductions,
- CHZ1.TXT .. CHZ12.TXT: the twelve animals, by the program's sign numbers (1 Hund .. 12 Hahn),
- CHE1.TXT .. CHE5.TXT: the five elements (Holz, Feuer, Erde, Metall, Wasser),
- CHZ<n>-<m>.TXT: the prognosis for sign n in a year of animal m, counted from the Ratte
  (1 Ratte .. 12 Schwein), composed from what the year's animal brings, how the two animals
  stand to each other and the strengths of sign n.

All texts but the composed prognoses are written by hand. The output is committed; run again
after changing this: tools/make_horoscope_chinese_texts.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "data", "Rorevuve")

INTRODUCTIONS = {
    "CHALLG.TXT": [
        "Die chinesische Astrologie ordnet jedes Jahr, jeden Tag und jede Doppelstunde einem von zwölf "
        "Tieren zu: Ratte, Büffel, Tiger, Hase, Drache, Schlange, Pferd, Schaf, Affe, Hahn, Hund und Schwein. "
        "Dazu kommen die fünf Elemente Holz, Feuer, Erde, Metall und Wasser, die den Tieren ihre besondere "
        "Färbung geben. Das chinesische Jahr beginnt nicht am 1. Januar, sondern mit dem zweiten Neumond nach "
        "der Wintersonnenwende, also zwischen dem 21. Januar und dem 20. Februar.",
    ],
    "CHJAHR.TXT": [
        "Das Tier Ihres Geburtsjahres zeigt, wie Sie nach außen wirken und wie andere Sie sehen. Es prägt "
        "Ihr Temperament und Ihre Art, mit dem Leben umzugehen.",
    ],
    "CHTAG.TXT": [
        "Das Tier Ihres Geburtstages beschreibt Ihr inneres Wesen: wie Sie fühlen, was Sie im Innersten "
        "bewegt und wie Sie sich im vertrauten Kreis zeigen. Die Tage folgen einem Kreis von sechzig "
        "Kombinationen aus Tier und Element, der seit Jahrtausenden ohne Unterbrechung weiterläuft.",
    ],
    "CHASZ.TXT": [
        "Das Tier Ihrer Geburtsstunde, der chinesische Aszendent, zeigt Ihre verborgenen Seiten und die "
        "Wünsche, die Sie nicht jedem verraten. Jedem Tier gehören zwei Stunden des Tages; die Ratte beginnt "
        "um 23 Uhr.",
    ],
}

# By sign number 1 .. 12 as the program counts: name, text, strengths for the prognoses.
ANIMALS = {
    1: ("Hund",
        "Der Hund ist treu, ehrlich und gerecht. Er steht zu seinen Freunden, auch wenn es unbequem wird, "
        "und setzt sich für die Schwächeren ein. Falschheit erkennt er schnell und verzeiht sie schwer. "
        "Manchmal sieht er die Welt zu schwarz und macht sich mehr Sorgen als nötig; Vertrauen und ein "
        "sicherer Platz im Leben geben ihm die Ruhe, die er braucht.",
        "Ihre Treue und Ihr Gerechtigkeitsgefühl"),
    2: ("Schwein",
        "Das Schwein ist großzügig, gutmütig und lebensfroh. Es genießt gutes Essen, schöne Dinge und die "
        "Gesellschaft lieber Menschen, und es gibt gern ab, was es hat. Seine Ehrlichkeit ist entwaffnend, "
        "doch manchmal vertraut es zu schnell. Wer seine Herzlichkeit erwidert, hat einen Freund fürs Leben.",
        "Ihre Großzügigkeit und Ihre Lebensfreude"),
    3: ("Ratte",
        "Die Ratte ist klug, wendig und voller Charme. Sie erkennt Gelegenheiten, bevor andere sie bemerken, "
        "und weiß sie zu nutzen. Für Familie und Freunde sorgt sie umsichtig; Geld und Vorräte hält sie gern "
        "beisammen. Unruhe und Neugier treiben sie an, und sie muss lernen, sich nicht in zu vielen Plänen "
        "zu verlieren.",
        "Ihre Klugheit und Ihr Gespür für Gelegenheiten"),
    4: ("Büffel",
        "Der Büffel ist fleißig, geduldig und zuverlässig. Was er anfängt, bringt er zu Ende, und auf sein "
        "Wort kann man bauen. Er liebt Ordnung und klare Verhältnisse und lässt sich nicht drängen. Seine "
        "Beharrlichkeit ist eine große Stärke, kann aber zu Sturheit werden, wenn er Neues nicht gelten "
        "lassen will.",
        "Ihre Ausdauer und Ihre Verlässlichkeit"),
    5: ("Tiger",
        "Der Tiger ist mutig, leidenschaftlich und voller Tatendrang. Er liebt die Herausforderung und "
        "kämpft für das, woran er glaubt. Mit seiner Ausstrahlung reißt er andere mit, doch Unterordnung "
        "fällt ihm schwer. Er handelt oft schnell und aus dem Bauch heraus; etwas Geduld bewahrt ihn vor "
        "unnötigen Kämpfen.",
        "Ihre Kühnheit und Ihre Tatkraft"),
    6: ("Hase",
        "Der Hase ist sanft, feinfühlig und diplomatisch. Er schätzt Harmonie, ein schönes Zuhause und "
        "kultivierte Gesellschaft. Streit geht er lieber aus dem Weg und findet mit Takt einen Ausgleich, "
        "wo andere sich verhaken. Hinter seiner Zurückhaltung steckt ein wacher Geist, der Menschen gut "
        "durchschaut.",
        "Ihr Taktgefühl und Ihre Friedfertigkeit"),
    7: ("Drache",
        "Der Drache ist stolz, tatkräftig und vom Glück begünstigt. Er denkt in großen Maßstäben, begeistert "
        "andere für seine Ideen und scheut keine Verantwortung. Sein Selbstvertrauen ist groß, und Kritik "
        "nimmt er nicht gern an. Wenn er lernt, auch anderen Raum zu lassen, wird er zu einer wahren "
        "Führungspersönlichkeit.",
        "Ihre Begeisterungskraft und Ihr Selbstvertrauen"),
    8: ("Schlange",
        "Die Schlange ist weise, verschwiegen und elegant. Sie denkt nach, bevor sie handelt, und ihr "
        "Urteil ist meist treffend. Sie hat einen Sinn für Schönheit und für das, was unter der Oberfläche "
        "liegt. Ihr Misstrauen schützt sie, kann sie aber auch einsam machen; wem sie vertraut, dem bleibt "
        "sie tief verbunden.",
        "Ihre Menschenkenntnis und Ihre Besonnenheit"),
    9: ("Pferd",
        "Das Pferd ist lebhaft, freiheitsliebend und gesellig. Es braucht Bewegung, Abwechslung und "
        "Menschen um sich und steckt andere mit seiner Fröhlichkeit an. Begeisterung packt es schnell, doch "
        "lange Routine ermüdet es. Seine Unabhängigkeit ist ihm heilig, und es lernt mit den Jahren, auch "
        "Bindungen als Halt zu schätzen.",
        "Ihre Lebendigkeit und Ihre Unabhängigkeit"),
    10: ("Schaf bzw. Ziege",
         "Das Schaf, auch Ziege genannt, ist sanft, kreativ und mitfühlend. Es hat Sinn für Kunst und "
         "Schönheit und fühlt sich in einer friedlichen Umgebung am wohlsten. Andere schätzen seine Güte und "
         "seine Fantasie. Entscheidungen fallen ihm manchmal schwer, und es braucht Menschen, die ihm "
         "Sicherheit geben.",
         "Ihre Fantasie und Ihr Mitgefühl"),
    11: ("Affe",
         "Der Affe ist witzig, erfinderisch und vielseitig. Er löst Probleme, an denen andere verzweifeln, "
         "und lernt schnell. Mit seinem Humor gewinnt er jede Runde für sich. Weil ihm vieles leicht fällt, "
         "springt er gern von einem zum anderen; Ausdauer macht aus seinen Einfällen bleibende Erfolge.",
         "Ihre Erfindungsgabe und Ihre Schlagfertigkeit"),
    12: ("Hahn",
         "Der Hahn ist aufrichtig, gründlich und selbstbewusst. Er tritt gern gepflegt auf, sagt offen, was "
         "er denkt, und arbeitet genau und fleißig. Seine Ehrlichkeit ist nicht immer bequem, aber man weiß "
         "bei ihm, woran man ist. Mehr Nachsicht mit sich und anderen macht ihm das Leben leichter.",
         "Ihre Gründlichkeit und Ihre Offenheit"),
}

ELEMENTS = {
    1: ("CHE1.TXT", "Holz steht für Wachstum, Großzügigkeit und Zusammenarbeit. Menschen mit diesem Element "
                    "sind voller Ideen, planen gern mit anderen und wollen, dass etwas wächst und gedeiht."),
    2: ("CHE2.TXT", "Feuer steht für Leidenschaft, Begeisterung und Ausstrahlung. Menschen mit diesem Element "
                    "handeln entschlossen, reißen andere mit und müssen darauf achten, sich nicht zu "
                    "verausgaben."),
    3: ("CHE3.TXT", "Erde steht für Beständigkeit, Vernunft und Fürsorge. Menschen mit diesem Element sind "
                    "praktisch, geduldig und ein ruhender Pol für andere."),
    4: ("CHE4.TXT", "Metall steht für Willenskraft, Klarheit und Gerechtigkeit. Menschen mit diesem Element "
                    "verfolgen ihre Ziele zielstrebig, urteilen klar und halten an ihren Überzeugungen fest."),
    5: ("CHE5.TXT", "Wasser steht für Einfühlung, Anpassungsfähigkeit und Intuition. Menschen mit diesem "
                    "Element verstehen andere gut, finden geschmeidig ihren Weg und spüren Stimmungen früh."),
}

# What a year of each animal brings, by prognosis number 1 (Ratte) .. 12 (Schwein).
YEARS = {
    1: ("Ratte", "Ein Jahr der Ratte bringt Neuanfänge und gute Gelegenheiten für alle, die wachsam sind und "
                 "schnell zugreifen."),
    2: ("Büffel", "Ein Jahr des Büffels verlangt Fleiß und Geduld; es belohnt beständige Arbeit und "
                  "verlässliche Pläne."),
    3: ("Tiger", "Ein Jahr des Tigers ist unruhig und voller Wagnisse; es bringt Veränderungen und verlangt "
                 "Mut."),
    4: ("Hase", "Ein Jahr des Hasen ist ruhiger und freundlicher; es begünstigt Ausgleich, Familie und die "
                "schönen Dinge."),
    5: ("Drache", "Ein Jahr des Drachen ist kraftvoll und ehrgeizig; große Vorhaben gelingen, wenn man sie "
                  "mit Schwung angeht."),
    6: ("Schlange", "Ein Jahr der Schlange lädt zum Nachdenken ein; kluge, überlegte Schritte führen weiter "
                    "als schnelle."),
    7: ("Pferd", "Ein Jahr des Pferdes ist lebhaft und bewegt; Reisen, Begegnungen und Unternehmungen "
                 "stehen im Vordergrund."),
    8: ("Schaf", "Ein Jahr des Schafes ist sanft und schöpferisch; es begünstigt Kunst, Freundschaft und "
                 "Versöhnung."),
    9: ("Affe", "Ein Jahr des Affen ist voller Überraschungen; Einfallsreichtum und Beweglichkeit bringen "
                "jetzt voran."),
    10: ("Hahn", "Ein Jahr des Hahns verlangt Ordnung und Genauigkeit; wer gründlich arbeitet, erntet "
                 "Anerkennung."),
    11: ("Hund", "Ein Jahr des Hundes stellt Treue und Gerechtigkeit in den Vordergrund; ehrliche Bündnisse "
                 "tragen jetzt weit."),
    12: ("Schwein", "Ein Jahr des Schweins ist großzügig und gesellig; es lädt zum Genießen und zum "
                    "Abschließen alter Vorhaben ein."),
}

# Branch number 0 (Ratte) .. 11 (Schwein) of a sign number 1 .. 12 and of a prognosis number.
def branch_of_sign(sign):
    return (sign + 9) % 12


def branch_of_prognosis(number):
    return number - 1


def relation(a, b):
    """How two animals (branch numbers) stand to each other."""
    if a == b:
        return "same"
    if (a - b) % 4 == 0:
        return "trine"
    if (a + b) % 12 == 1:
        return "friend"
    if (a - b) % 12 == 6:
        return "clash"
    return "neutral"


def prognosis(sign, number):
    animal, _, strengths = ANIMALS[sign]
    animal = animal.split(" ")[0]
    year_animal, year_text = YEARS[number]
    kind = relation(branch_of_sign(sign), branch_of_prognosis(number))
    gender = {"Hund": "m", "Schwein": "n", "Ratte": "f", "Büffel": "m", "Tiger": "m", "Hase": "m", "Drache": "m",
              "Schlange": "f", "Pferd": "n", "Schaf": "n", "Affe": "m", "Hahn": "m"}[animal]
    who = {"m": "den", "f": "die", "n": "das"}[gender] + " " + animal         # accusative
    to_whom = {"m": "dem", "f": "der", "n": "dem"}[gender] + " " + animal     # dative
    if kind == "same":
        relation_text = (f"Es ist Ihr eigenes Jahr: Für {who} heißt das nach alter Lehre, dass Sie sich "
                         f"besonders achtsam bewegen sollten, denn man steht im eigenen Jahr im Blickfeld. "
                         f"Setzen Sie {strengths} ein, aber überstürzen Sie nichts.")
    elif kind == "trine":
        relation_text = (f"Das Tier dieses Jahres ist mit Ihnen verbündet. Für {who} ist es eine Zeit, in der "
                         f"Vorhaben leicht gelingen und Hilfe von anderen kommt; {strengths} finden jetzt "
                         f"Anerkennung.")
    elif kind == "friend":
        relation_text = (f"Das Tier dieses Jahres ist ein heimlicher Freund für {who}. Unerwartete "
                         f"Unterstützung öffnet Türen, und {strengths} kommen besonders zur Geltung.")
    elif kind == "clash":
        relation_text = (f"Das Tier dieses Jahres steht {to_whom} gegenüber; Reibungen und Umbrüche sind möglich. "
                         f"Bewahren Sie Ruhe und verlassen Sie sich auf {strengths}, dann führt das Jahr zu "
                         f"neuen Einsichten statt zu Verlusten.")
    else:
        relation_text = (f"Für {who} verläuft dieses Jahr ausgeglichen: Es bringt weder große Hürden noch "
                         f"geschenkte Erfolge. Was Sie mit Geduld aufbauen, hat Bestand; {strengths} helfen Ihnen dabei.")
    return f"Prognose für das Jahr {year_genitive(year_animal)}: {year_text} {relation_text}"


def year_genitive(animal):
    return {"Ratte": "der Ratte", "Büffel": "des Büffels", "Tiger": "des Tigers", "Hase": "des Hasen",
            "Drache": "des Drachen", "Schlange": "der Schlange", "Pferd": "des Pferdes", "Schaf": "des Schafes",
            "Affe": "des Affen", "Hahn": "des Hahns", "Hund": "des Hundes", "Schwein": "des Schweins"}[animal]


def write_lines(name, lines):
    with open(os.path.join(OUT, name), "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")


def main():
    for name, lines in INTRODUCTIONS.items():
        write_lines(name, lines)
    for sign, (_, text, _) in ANIMALS.items():
        write_lines(f"CHZ{sign}.TXT", [text])
        for number in YEARS:
            write_lines(f"CHZ{sign}-{number}.TXT", [prognosis(sign, number)])
    for name, text in ELEMENTS.values():
        write_lines(name, [text])


if __name__ == "__main__":
    main()
