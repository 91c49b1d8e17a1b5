#!/usr/bin/env python3
"""Builds the program's manual "Handbuch.pdf" from its German source text.

The source is plain text: "# " starts the title, "## " a section, lines starting with
"- " or "1. " are list entries, blank lines part paragraphs. The PDF uses the standard
Helvetica fonts in WinAnsi encoding (so the umlauts need no embedded font), A4 pages
and simple word wrapping by the fonts' widths.

Usage: make_manual.py SOURCE.txt OUTPUT.pdf
"""
import sys

# Advance widths of Helvetica and Helvetica-Bold (1/1000 em) for the printable
# characters 32..126; other characters of the source take the width of "o".
HELVETICA = [
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584]
HELVETICA_BOLD = [
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584]

PAGE_W, PAGE_H = 595, 842  # A4 in points
MARGIN = 64
LINE_FACTOR = 1.4


def width(text, bold, size):
    table = HELVETICA_BOLD if bold else HELVETICA
    total = 0
    for ch in text:
        code = ord(ch)
        total += table[code - 32] if 32 <= code <= 126 else table[ord('o') - 32]
    return total * size / 1000.0


def encode(text):
    data = text.encode('cp1252', errors='replace')
    out = []
    for byte in data:
        ch = chr(byte)
        if ch in '()\\':
            out.append('\\' + ch)
        elif byte < 32 or byte > 126:
            out.append('\\%03o' % byte)
        else:
            out.append(ch)
    return ''.join(out)


def wrap(text, bold, size, room):
    lines, line = [], ''
    for word in text.split():
        candidate = word if not line else line + ' ' + word
        if line and width(candidate, bold, size) > room:
            lines.append(line)
            line = word
        else:
            line = candidate
    if line:
        lines.append(line)
    return lines


def blocks(source):
    """(kind, text) for the title, sections, list entries and paragraphs."""
    result, paragraph = [], []

    def flush():
        if paragraph:
            result.append(('para', ' '.join(paragraph)))
            paragraph.clear()

    for raw in source.splitlines():
        line = raw.strip()
        if not line:
            flush()
        elif line.startswith('## '):
            flush()
            result.append(('section', line[3:]))
        elif line.startswith('# '):
            flush()
            result.append(('title', line[2:]))
        elif line.startswith('- ') or (line.split(' ', 1)[0].rstrip('.').isdigit() and line[0].isdigit()):
            flush()
            result.append(('item', line))
        else:
            paragraph.append(line)
    flush()
    return result


def layout(source):
    """The pages, each a list of (font, size, x, y, text)."""
    styles = {'title': (True, 20, 16), 'section': (True, 14, 10), 'para': (False, 11, 6), 'item': (False, 11, 3)}
    pages, page = [], []
    y = PAGE_H - MARGIN
    for kind, text in blocks(source):
        bold, size, after = styles[kind]
        indent = 0
        marker = ''
        if kind == 'item':
            marker, text = text.split(' ', 1)
            marker = '\u2013' if marker == '-' else marker
            indent = 18
        lines = wrap(text, bold, size, PAGE_W - 2 * MARGIN - indent)
        step = size * LINE_FACTOR
        if kind in ('section', 'title'):
            y -= size * 0.6
        # A heading keeps at least two following lines on its page.
        need = step * (len(lines) + (2 if kind == 'section' else 0))
        if y - need < MARGIN and page:
            pages.append(page)
            page, y = [], PAGE_H - MARGIN
        for index, line in enumerate(lines):
            if y - step < MARGIN:
                pages.append(page)
                page, y = [], PAGE_H - MARGIN
            y -= step
            if index == 0 and marker:
                page.append((bold, size, MARGIN, y, marker))
            page.append((bold, size, MARGIN + indent, y, line))
        y -= after
    if page:
        pages.append(page)
    for number, items in enumerate(pages, 1):
        label = 'Seite %d von %d' % (number, len(pages))
        items.append((False, 9, (PAGE_W - width(label, False, 9)) / 2, MARGIN / 2, label))
    return pages


def write_pdf(pages, path):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    tree = add(None)
    regular = add(b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>')
    bold = add(b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>')
    kids = []
    for items in pages:
        ops = []
        for is_bold, size, x, y, text in items:
            ops.append('BT /%s %d Tf %.2f %.2f Td (%s) Tj ET' % ('F2' if is_bold else 'F1', size, x, y, encode(text)))
        stream = '\n'.join(ops).encode('latin-1')
        content = add(b'<< /Length %d >>\nstream\n' % len(stream) + stream + b'\nendstream')
        kids.append(add(('<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R '
                         '/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>'
                         % (tree, PAGE_W, PAGE_H, content, regular, bold)).encode()))
    objects[catalog - 1] = b'<< /Type /Catalog /Pages %d 0 R >>' % tree
    objects[tree - 1] = ('<< /Type /Pages /Kids [%s] /Count %d >>'
                         % (' '.join('%d 0 R' % k for k in kids), len(kids))).encode()
    info = add(b'<< /Title (Kolvane - Handbuch) /Producer (make_manual.py) >>')
    out = bytearray(b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n')
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    for offset in offsets:
        out += b'%010d 00000 n \n' % offset
    out += b'trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (
        len(objects) + 1, catalog, info, xref)
    with open(path, 'wb') as handle:
        handle.write(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding='utf-8') as handle:
        source = handle.read()
    write_pdf(layout(source), sys.argv[2])


if __name__ == '__main__':
    main()
