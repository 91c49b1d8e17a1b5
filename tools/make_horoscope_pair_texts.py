#!/usr/bin/env python3
"""Writes the pair texts of the horoscope program Rorevuve into data/Rorevuve/, composed from
the hand-written building blocks below (what each body stands for, how each aspect kind
acts):

- a<x>_<y>.txt: an aspect between two bodies of the birth chart (character reading),
- t<n>_<t>.txt: a transiting body on a natal body (daily, week, month and year readings),
- p<x>_<y>.txt: a body of one partner on a body of the other (partner comparison),

each with the sections 1 Konjunktion .. 6 Halbquadrat (a marker line, one text line, "10");
and the frames prefix2 .. prefix6 and postfix2 .. postfix6, written by hand.
File names carry the bodies' file codes: Sonne 1, Merkur 2, Venus 3, Mars 4, Jupiter 5,
Saturn 6, Uranus 7, Neptun 8, Pluto 9, Mond 10, Aszendent 12; "_" after a one-digit first
code. The output is committed; run again after changing this: tools/make_horoscope_pair_texts.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "data", "Rorevuve")

# Body index 0 .. 10 as the program counts them.
CODE = {0: 12, 1: 2, 2: 3, 3: 4, 4: 5, 5: 6, 6: 7, 7: 8, 8: 9, 9: 1, 10: 10}


class Body:
    def __init__(self, name, dat, um, zu, impulse, advice, pdat, pzu):
        self.name = name        # nominative with article
        self.dat = dat          # the person's side, dative: "Ihrem Selbstvertrauen"
        self.um = um            # accusative after "um": "Ihr Selbstvertrauen"
        self.zu = zu            # what helps, as zu-infinitive
        self.impulse = impulse  # what the body brings as a transit, nominative singular
        self.advice = advice    # what to do under the transit, as zu-infinitive
        self.pdat = pdat        # one partner's side, dative without possessive
        self.pzu = pzu          # what helps the couple, as zu-infinitive


BODIES = {
    0: Body("der Aszendent", "Ihrem Auftreten", "Ihr Auftreten",
            "offen auf andere zuzugehen", "", "",
            "dem Auftreten", "einander ohne Vorurteile zu begegnen"),
    1: Body("der Merkur", "Ihrem Denken", "Ihr Denken und Reden", "klar zu denken und offen zu sprechen",
            "ein Strom von Gedanken und Nachrichten", "das Gespräch zu suchen",
            "der Art zu denken und zu reden", "viel und ehrlich miteinander zu reden"),
    2: Body("die Venus", "Ihrer Liebesfähigkeit", "Liebe, Schönheit und Genuss",
            "sich Schönes und Nähe zu gönnen", "ein Hauch von Harmonie und Zuneigung",
            "sich selbst und anderen etwas Schönes zu gönnen",
            "der Art zu lieben", "Zärtlichkeit zu zeigen"),
    3: Body("der Mars", "Ihrer Tatkraft", "Ihren Tatendrang", "mutig zu handeln",
            "ein kräftiger Antrieb", "entschlossen anzupacken",
            "dem Tatendrang", "gemeinsam aktiv zu werden"),
    4: Body("der Jupiter", "Ihrer Zuversicht", "Ihr Wachstum und Ihre Zuversicht", "an Ihre Möglichkeiten zu glauben",
            "eine Portion Zuversicht und Glück", "großzügig zu planen",
            "der Zuversicht", "gemeinsame Pläne zu schmieden"),
    5: Body("der Saturn", "Ihrem Pflichtgefühl", "Pflichten, Grenzen und Verantwortung",
            "Verantwortung zu übernehmen", "der Ernst der Wirklichkeit", "geduldig und gründlich zu arbeiten",
            "dem Pflichtgefühl", "Verlässlichkeit zu beweisen"),
    6: Body("der Uranus", "Ihrem Drang nach Freiheit", "Freiheit und Veränderung", "sich Freiraum zu nehmen",
            "ein Drang nach Veränderung", "Neues auszuprobieren",
            "dem Freiheitsdrang", "einander Freiraum zu lassen"),
    7: Body("der Neptun", "Ihrer Fantasie", "Träume, Ahnungen und Ideale", "Ihrer Intuition zu vertrauen",
            "ein Schleier aus Träumen und Ahnungen", "Ihrer Intuition zu folgen, aber Fakten zu prüfen",
            "der Sehnsucht", "gemeinsame Träume zu teilen"),
    8: Body("der Pluto", "Ihrem Willen zur Wandlung", "Macht, Tiefe und Wandlung", "Altes loszulassen",
            "eine tiefe, wandelnde Kraft", "Altes loszulassen und Platz für Neues zu schaffen",
            "der Leidenschaft", "ehrlich mit Macht und Eifersucht umzugehen"),
    9: Body("die Sonne", "Ihrem Selbstvertrauen", "Ihr Selbstvertrauen und Ihre Lebenskraft",
            "Ihren eigenen Weg zu gehen", "neue Lebenskraft", "sich selbst in den Mittelpunkt zu stellen",
            "dem Selbstbild", "einander Anerkennung zu schenken"),
    10: Body("der Mond", "Ihren Gefühlen", "Ihre Gefühle und Ihr Bedürfnis nach Geborgenheit",
             "auf Ihre Gefühle zu hören", "eine Welle von Gefühlen", "auf Ihr Gefühl zu hören",
             "der Gefühlswelt", "einander Geborgenheit zu geben"),
}


def cap(text):
    return text[0].upper() + text[1:]


def aspect_text(kind, a, b):
    A, B = BODIES[a], BODIES[b]
    both = f"{cap(A.name)} und {B.name}"
    between = f"Zwischen {A.dat} und {B.dat}"
    texts = {
        1: f"{both} stehen in Ihrem Rorevuve dicht beieinander. Wenn es um {A.um} geht, geht es bei Ihnen "
           f"immer auch um {B.um}. Diese Verbindung gibt Ihnen Stärke, denn beide Kräfte ziehen an einem Strang; "
           f"achten Sie nur darauf, dass keine die andere verdeckt. Es tut Ihnen gut, {A.zu} und dabei {B.zu}.",
        2: f"{both} stehen sich in Ihrem Rorevuve gegenüber. {between} spüren Sie oft ein Hin und Her: "
           f"mal drängt das eine in den Vordergrund, mal das andere. Lernen Sie, {A.zu} und ebenso {B.zu}, ohne das "
           f"eine gegen das andere auszuspielen; dann wird aus der Spannung ein bewusster Ausgleich.",
        3: f"{both} bilden bei Ihnen ein harmonisches Dreieck. {between} herrscht ein natürlicher Einklang: "
           f"Was Sie tun, wenn es um {A.um} geht, stärkt ganz von selbst auch {B.um}. Nutzen Sie diese Gabe "
           f"bewusst, um {A.zu} und {B.zu}; denn was leicht fällt, wird leicht übersehen.",
        4: f"{both} stehen in Ihrem Rorevuve im Quadrat. {between} gibt es Reibung; wenn es um {A.um} geht, "
           f"geraten Sie leicht mit {B.dat} in Konflikt. Gerade diese Reibung treibt Sie aber an: Wer lernt, "
           f"{A.zu} und zugleich {B.zu}, gewinnt hier viel Kraft.",
        5: f"{both} bilden bei Ihnen ein Sextil. {between} liegt eine Chance: Ihre Stärke, wenn es um {A.um} "
           f"geht, lässt sich gut einsetzen, wenn es um {B.um} geht. Die Möglichkeit ist da und will genutzt "
           f"werden; versuchen Sie, {A.zu} und dabei {B.zu}.",
        6: f"{both} bilden bei Ihnen ein Halbquadrat. {between} entsteht gelegentlich eine leise Unruhe. Kleine "
           f"Spannungen, wenn es um {A.um} und um {B.um} geht, halten Sie wach und fordern Feinabstimmung: "
           f"Es hilft, {A.zu}, ohne zu vergessen, {B.zu}.",
    }
    return texts[kind]


def transit_text(kind, natal, transit):
    N, T = BODIES[natal], BODIES[transit]
    texts = {
        1: f"Jetzt verbindet sich {T.impulse} unmittelbar mit {N.dat}. Wenn es in diesen Tagen um {N.um} geht, "
           f"beginnt etwas Neues; nehmen Sie an, was sich zeigt. Es ist eine gute Zeit, {T.advice}.",
        2: f"{cap(T.impulse)} tritt {N.dat} gegenüber. Wenn es um {N.um} geht, fühlen Sie sich jetzt leicht "
           f"hin- und hergerissen, und andere halten Ihnen einen Spiegel vor. Suchen Sie die Mitte: Es hilft, "
           f"{T.advice}, ohne {N.um} aus dem Blick zu verlieren.",
        3: f"{cap(T.impulse)} fließt jetzt leicht {N.dat} zu. Wenn es um {N.um} geht, gelingt Ihnen in diesen "
           f"Tagen vieles wie von selbst, und andere kommen Ihnen entgegen. Eine günstige Zeit, {T.advice}.",
        4: f"{cap(T.impulse)} reibt sich jetzt an {N.dat}. Wenn es um {N.um} geht, stoßen Sie auf Widerstände, "
           f"und Geduld ist gefragt. Erzwingen Sie nichts; versuchen Sie lieber, {T.advice} – dann wird aus dem "
           f"Druck ein Fortschritt.",
        5: f"{cap(T.impulse)} öffnet {N.dat} eine Tür. Wenn es um {N.um} geht, bieten sich jetzt Gelegenheiten, "
           f"die Sie nur ergreifen müssen. Es lohnt sich, {T.advice}.",
        6: f"{cap(T.impulse)} sorgt bei {N.dat} für leise Unruhe. Wenn es um {N.um} geht, ärgern Sie kleine "
           f"Dinge jetzt mehr als sonst. Nehmen Sie es gelassen; es hilft, {T.advice}.",
    }
    return texts[kind]


def partner_text(kind, x, y):
    X, Y = BODIES[x], BODIES[y]
    between = f"Zwischen {X.pdat} des einen und {Y.pdat} des anderen"
    helps = X.pzu if x == y else f"{X.pzu} und {Y.pzu}"
    texts = {
        1: f"{between} besteht eine enge Verbindung. Hier verstehen Sie einander ohne viele Worte und ziehen "
           f"an einem Strang; achten Sie nur darauf, dass jeder seinen eigenen Raum behält. Es tut Ihrer "
           f"Beziehung gut, {helps}.",
        2: f"{between} liegt eine Spannung, die anzieht und zugleich herausfordert. Sie ergänzen einander, "
           f"sehen die Dinge hier aber oft von entgegengesetzten Seiten. Wenn beide zuhören, wird daraus ein "
           f"fruchtbarer Ausgleich; es hilft, {helps}.",
        3: f"{between} herrscht Harmonie. Hier fließt es zwischen Ihnen, und Sie stärken einander ganz "
           f"selbstverständlich. Pflegen Sie diese Gemeinsamkeit; sie trägt Sie auch durch schwierigere Zeiten, "
           f"besonders wenn Sie es sich zur Gewohnheit machen, {helps}.",
        4: f"{between} gibt es Reibung. Hier prallen unterschiedliche Bedürfnisse aufeinander, und "
           f"Missverständnisse liegen nahe. Sprechen Sie offen darüber und versuchen Sie, {helps}; gerade hier "
           f"kann Ihre Beziehung wachsen.",
        5: f"{between} liegt eine schöne Möglichkeit. Sie regen einander an und können gemeinsam mehr "
           f"erreichen als jeder für sich, wenn Sie die Gelegenheit bewusst aufgreifen. Es lohnt sich, {helps}.",
        6: f"{between} zeigen sich kleine Unstimmigkeiten. Sie sind selten ernst, können im Alltag aber reizen. "
           f"Humor und Nachsicht helfen Ihnen weiter, und es tut gut, {helps}.",
    }
    return texts[kind]


# The frames of the transit and partner readings, written by hand.
FRAMES = {
    "prefix2.txt": [
        "Die Planeten ziehen weiter, während Ihr Geburtsrorevuve bleibt, wie es am Tag Ihrer Geburt war. "
        "Wo ein wandernder Planet heute einen Punkt Ihres Rorevuves berührt, spüren Sie seine Wirkung. "
        "Die folgenden Hinweise zeigen die wichtigsten dieser Berührungen für den gewählten Tag.",
    ],
    "postfix2.txt": [
        "Die Sterne zeigen Tendenzen, keine Zwangsläufigkeiten. Was Sie aus dem Tag machen, liegt bei Ihnen.",
    ],
    "prefix3.txt": [
        "Dieses Jahresrorevuve begleitet Sie durch die nächsten zwölf Monate. Unter jedem Datum steht, welcher "
        "Planet dann einen Punkt Ihres Geburtsrorevuves neu berührt. Die langsamen Planeten wirken dabei über "
        "Wochen, die schnellen nur wenige Tage.",
    ],
    "postfix3.txt": [
        "Lesen Sie Ihr Jahresrorevuve ruhig mehrmals im Jahr: Manche Hinweise werden erst verständlich, wenn "
        "die Zeit gekommen ist. Die Sterne geben Anstöße; entscheiden müssen Sie selbst.",
    ],
    "prefix4.txt": [
        "Im Partnervergleich werden die Planeten Ihres Rorevuves mit denen Ihres Partners verglichen. Jeder "
        "Aspekt zwischen beiden Rorevuves beschreibt ein Feld, in dem Sie einander stärken oder herausfordern.",
    ],
    "postfix4.txt": [
        "Keine Verbindung ist ohne Spannungen, und gerade die Reibungspunkte zeigen, wo eine Beziehung wachsen "
        "kann. Nehmen Sie den Vergleich als Anregung für ein Gespräch zu zweit.",
    ],
    "prefix5.txt": [
        "Ihr Wochenrorevuve zeigt für jeden der kommenden Tage, welche Planeten Ihr Geburtsrorevuve berühren. "
        "Tage ohne Eintrag bringen nichts Neues; die Einflüsse der Vortage wirken dann weiter.",
    ],
    "postfix5.txt": [
        "Eine gute Woche wünscht Ihnen Rorevuve. Planen Sie Wichtiges möglichst für die günstigen Tage.",
    ],
    "prefix6.txt": [
        "Ihr Monatsrorevuve zeigt Tag für Tag, welche Planeten in den nächsten 30 Tagen Ihr Geburtsrorevuve "
        "neu berühren. Ein Einfluss wird nur an dem Tag genannt, an dem er beginnt.",
    ],
    "postfix6.txt": [
        "Nutzen Sie die günstigen Zeiten dieses Monats für Ihre Vorhaben und gönnen Sie sich an den "
        "schwierigeren Tagen mehr Ruhe.",
    ],
}


def file_name(prefix, first, second):
    return f"{prefix}{first}{'_' if first < 10 else ''}{second}.txt"


def sections(make):
    lines = []
    for kind in range(1, 7):
        lines += [str(kind), make(kind), "10"]
    return lines


def write_lines(name, lines):
    with open(os.path.join(OUT, name), "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")


def sorted_pair(a, b):
    """The bodies ordered as the file name orders their codes."""
    return (a, b) if CODE[a] <= CODE[b] else (b, a)


def main():
    written = set()
    for a in range(11):
        for b in range(a + 1, 11):
            x, y = sorted_pair(a, b)
            name = file_name("a", CODE[x], CODE[y])
            write_lines(name, sections(lambda k: aspect_text(k, x, y)))
            written.add(name)
    for natal in range(1, 11):
        for transit in range(1, 11):
            name = file_name("t", CODE[natal], CODE[transit])
            write_lines(name, sections(lambda k: transit_text(k, natal, transit)))
            written.add(name)
    for a in range(11):
        for b in range(max(a, 1), 11):
            x, y = sorted_pair(a, b)
            name = file_name("p", CODE[x], CODE[y])
            write_lines(name, sections(lambda k: partner_text(k, x, y)))
            written.add(name)
    for name, lines in FRAMES.items():
        write_lines(name, lines)
        written.add(name)
    print(len(written), "files")


if __name__ == "__main__":
    main()
